/*
 * Fills the get-diffuser screen from localized strings, builds a checked or crossed row for each
 * benefit of the accessory and paper cards, then sizes each card and the column holding both to
 * fit those rows. The storyboard connects the outlets and calls outletsConnected for border
 * styling; viewDidLoad then fills text and rows, and layOutOptions must follow the rows because it
 * measures them. The paper button opens the instructions screen with this controller as its
 * dismiss delegate, so closing the instructions closes this screen too and passes the close on to
 * whoever opened it.
 */
#include "vantelo/diffuser/GetDiffuserViewController.h"

#include <algorithm>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Storyboard.h"
#include "vantelo/diffuser/DiffuserInstructionsViewController.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/ViewControllerExtensions.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/Util.h"

namespace vantelo {
namespace {

// The row height also sets the mark's width, so a row's text starts 22 + 8 = 30 points from the
// row's left edge.
constexpr double kRowHeight = 22;   // points, at least, and the mark's height
constexpr double kMarkGap = 8;      // points between the mark and its text
constexpr double kButtonGap = 8;    // points above a card's button
constexpr double kCardPadding = 16; // points below a card's button
const ui::Font kBenefitFont("Nunito Sans SemiBold", 16);

void setSpacedGetDiffuserTitle(ui::Button& button, const std::string& key) {
    button.setTitle(foundation::localized(key), ui::ControlState::normal);
    applyLetterSpacing(button);
}

// One card row: the localization key of its text and whether it shows the check mark (true) or the
// cross (false).
struct Benefit {
    const char* key;
    bool has;
};

// Rows appear in array order; the accessory card checks every benefit, the paper card only its
// fourth.
constexpr Benefit kAccessoryBenefits[] = {
    {"get_diffuser.accessory.feature1", true},
    {"get_diffuser.accessory.feature2", true},
    {"get_diffuser.accessory.feature3", true},
    {"get_diffuser.accessory.feature4", true},
};
constexpr Benefit kPaperBenefits[] = {
    {"get_diffuser.paper.feature1", false},
    {"get_diffuser.paper.feature2", false},
    {"get_diffuser.paper.feature3", false},
    {"get_diffuser.paper.feature4", true},
};

}  // namespace

void GetDiffuserViewController::outletsConnected() {
    // Each view is styled only when its outlet is connected; only the accessory border also gets a
    // width of 2 points.
    if (accessoryBorderView.isConnected()) {
        accessoryBorderView->layer().setBorderWidth(2);
        accessoryBorderView->layer().setBorderColor(ui::Color::named("color-success-green"));
    }
    if (paperHighlight.isConnected()) paperHighlight->layer().setBorderColor(ui::Color::named("color-success-green"));
}

void GetDiffuserViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    headingLabel->setText(foundation::localized("get_diffuser.heading.label"));
    upperParagraphLabel->setText(foundation::localized("get_diffuser.upper_paragraph.label"));
    lowerParagraphLabel->setText(foundation::localized("get_diffuser.lower_paragraph.label"));
    accessoryHighlightLabel->setText(foundation::localized("get_diffuser.accessory.highlight.label"));
    accessoryTitleLabel->setText(foundation::localized("get_diffuser.accessory.title.label"));
    paperHighlightLabel->setText(foundation::localized("get_diffuser.paper.highlight.label"));
    paperTitleLabel->setText(foundation::localized("get_diffuser.paper.title.label"));
    setSpacedGetDiffuserTitle(*accessoryButton, "get_diffuser.accessory.button");
    setSpacedGetDiffuserTitle(*paperButton, "get_diffuser.paper.button");

    // The rows must exist before layOutOptions below measures them.
    for (const auto& benefit : kAccessoryBenefits) addBenefit(*accessoryBenefitStack, benefit.key, benefit.has);
    for (const auto& benefit : kPaperBenefits) addBenefit(*paperBenefitStack, benefit.key, benefit.has);

    layOutOptions();
    colourPaperButtonBorder();
    AnalyticsService::shared().track(AnalyticsService::EVENT_GET_DIFFUSER_DISPLAYED);

    // Appending the first card again moves it to the end. The arranged views are the cards
    // themselves, whatever else the stack may hold.
    if (showPaperOnTop && !optionsStackView->arrangedSubviews().empty()) {
        optionsStackView->addArrangedSubview(optionsStackView->arrangedSubviews().front());
    }
}

void GetDiffuserViewController::layOutOptions() {
    // A card grows with its rows (a benefit takes two lines in German on a narrow phone), its
    // button below them.
    const auto layOutCard = [](ui::View& card, ui::StackView& benefits, ui::Button& button) {
        double rows = 0;
        // Spacing is added only once rows has grown past zero, so it falls between rows: rows of
        // 22 and 44 points with spacing 4 give 22 + 4 + 44 = 70.
        for (const auto& row : benefits.arrangedSubviews()) rows += row->frame().height() + (rows > 0 ? benefits.spacing() : 0);
        const ui::Rect stack = benefits.frame();
        // The stack never shrinks below its storyboard height; it only grows when the rows need
        // more.
        benefits.setFrame({stack.origin, ui::Size{stack.width(), std::max(stack.height(), rows)}});
        // The card first: its button keeps its distance to the card's bottom as the card grows.
        const ui::Rect b = button.frame();
        const double buttonTop = benefits.frame().maxY() + kButtonGap;
        const ui::Rect c = card.frame();
        // Example: a stack ending at y 130 and a 48-point button give buttonTop 138 and a card
        // height of 138 + 48 + 16 = 202.
        card.setFrame({c.origin, ui::Size{c.width(), buttonTop + b.height() + kCardPadding}});
        button.setFrame({b.origin.x, buttonTop, b.width(), b.height()});
    };
    layOutCard(*accessoryCard, *accessoryBenefitStack, *accessoryButton);
    layOutCard(*paperCard, *paperBenefitStack, *paperButton);
    const ui::Rect options = optionsStackView->frame();
    // Both card heights plus the single gap between them, which matches a column holding exactly
    // the two cards.
    const double cards = accessoryCard->frame().height() + optionsStackView->spacing() + paperCard->frame().height();
    // The column around the cards moves the lower paragraph below them and lets a short phone's
    // screen scroll to it.
    optionsStackView->setFrame({options.origin, ui::Size{options.width(), cards}});
}

void GetDiffuserViewController::addBenefit(ui::StackView& stack, const std::string& key, bool has) {
    const double width = stack.bounds().width();
    // The row starts one mark high and is resized once the text has been measured.
    auto row = std::make_shared<ui::View>(ui::Rect{0, 0, width, kRowHeight});
    auto mark = std::make_shared<ui::Label>();
    mark->setFont(kBenefitFont);
    mark->setText(has ? "✅" : "❌");
    mark->setFrame({0, 0, kRowHeight, kRowHeight});
    applyLetterSpacing(*mark);
    row->addSubview(mark);

    auto text = std::make_shared<ui::Label>();
    text->setFont(kBenefitFont);
    text->setNumberOfLines(0);
    text->setText(foundation::localized(key));
    const double textLeft = kRowHeight + kMarkGap;
    applyLetterSpacing(*text);
    // At least a mark's height, more where the text takes more lines.
    const double height = std::max(kRowHeight, text->sizeThatFits({width - textLeft, 1e6}).height);
    row->setFrame({0, 0, width, height});
    text->setFrame({textLeft, 0, width - textLeft, height});
    // The text follows later size changes of its row.
    text->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);
    row->addSubview(text);
    stack.addArrangedSubview(row);
}

void GetDiffuserViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // This runs on every layout pass, so the shadows follow the card frames as they stand after
    // layout.
    Util::addShadow(accessoryCard.get());
    Util::addShadow(paperCard.get());
}

void GetDiffuserViewController::traitCollectionDidChange(const std::optional<ui::TraitCollection>& previous) {
    ui::ViewController::traitCollectionDidChange(previous);
    // Before the view loads, the paper button is not yet filled in; after it loads, the named
    // colour is set again so the border follows the new traits.
    if (isViewLoaded()) colourPaperButtonBorder();
}

void GetDiffuserViewController::colourPaperButtonBorder() {
    paperButton->layer().setBorderColor(ui::Color::named("color-text-button-secondary"));
}

void GetDiffuserViewController::closeButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    dismiss(true);
}

void GetDiffuserViewController::accessoryButtonTapped(ui::Button&) {
    AnalyticsService::shared().track(AnalyticsService::EVENT_GET_ACCESSORY_PRESSED);
    Util::openBrandSite("/diffuser/", "get-diffuser-screen", "");
}

void GetDiffuserViewController::paperButtonTapped(ui::Button&) { openDiffuserInstructions(); }

void GetDiffuserViewController::openDiffuserInstructions() {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    auto instructions = storyboard()->instantiate<DiffuserInstructionsViewController>("DiffuserInstructionsViewController");
    // The reference is weak, so the instructions screen does not keep this one alive.
    instructions->dismissViewControllerDelegate = std::weak_ptr<DismissViewControllerDelegate>(foundation::weakFrom(this));
    presentModally(*this, instructions);
}

void GetDiffuserViewController::dismissViewController() {
    // Only the delegate is needed once this screen has closed, and it may be all that is left.
    dismiss(true, [delegate = dismissViewControllerDelegate] {
        if (auto screen = delegate.lock()) screen->dismissViewController();
    });
}

}  // namespace vantelo
