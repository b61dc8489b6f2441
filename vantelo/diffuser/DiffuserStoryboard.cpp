#include "vantelo/diffuser/DiffuserStoryboard.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TouchArea.h"
#include "vantelo/diffuser/AdjustCrosshairsViewController.h"
#include "vantelo/diffuser/DiffuserContentViewController.h"
#include "vantelo/diffuser/DiffuserInstructionsPageViewController.h"
#include "vantelo/diffuser/DiffuserInstructionsViewController.h"
#include "vantelo/diffuser/DiffuserRequiredViewController.h"
#include "vantelo/diffuser/GetDiffuserViewController.h"
#include "vantelo/diffuser/PlaceAccessoryViewController.h"
#include "vantelo/support/SceneBuilding.h"

namespace vantelo {
namespace {

using scene::add;
using scene::blackRoot;
using scene::bottomButton;
using scene::ButtonStyle;
using scene::kWide;
using scene::text;
using ui::AutoresizingMask;
using ui::Rect;

constexpr unsigned kFill = AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;
constexpr unsigned kBottom = kWide | AutoresizingMask::flexibleTopMargin;
constexpr double kMargin = 24;         // points
constexpr double kButtonHeight = 52;   // points
constexpr double kPictureHeight = 180; // points

const ui::Font kHeadingFont("SourceSerifPro-Semibold", 26);
const ui::Font kTitleFont("NunitoSans-Bold", 18);
const ui::Font kBodyFont("NunitoSans-Regular", 16);
const ui::Font kSmallFont("NunitoSans-SemiBold", 13);

// The diffuser help ---------------------------------------------------------------------------

// In a scroll view over the safe area: on a 4-inch phone the paragraphs take the room of the
// buttons, which then follow them and a swipe brings them in.
std::shared_ptr<ui::View> buildRequired(DiffuserRequiredViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width(), inner = W - 2 * kMargin;
    auto self = foundation::sharedFrom(&screen);
    auto root = blackRoot();
    auto scroll = scene::columnScrollView(*root);
    scroll->setOutletName("diffuserRequiredScrollView");
    auto guide = add(*scroll, std::make_shared<ui::View>(), {0, 0, W, 0});
    guide->setUserInteractionEnabled(false);

    // The picture hangs from the middle of the screen; short screens lift it by its constraint.
    auto picture = std::make_shared<ui::ImageView>();
    picture->setImage(ui::Image::named("icon-diffuser"));
    picture->setContentMode(ui::ContentMode::scaleAspectFit);
    picture->setTranslatesAutoresizingMaskIntoConstraints(false);
    scroll->addSubview(picture);
    auto bottom = screen.imageConstraintBottom.connect(picture->bottomAnchor().constraintEqualTo(guide->topAnchor(), 0));
    scroll->addConstraints({picture->leftAnchor().constraintEqualTo(scroll->leftAnchor(), kMargin),
                            picture->widthAnchor().constraintEqualToConstant(inner),
                            picture->heightAnchor().constraintEqualToConstant(kPictureHeight), bottom});

    auto heading = screen.headingLabel.connect(add(*scroll, text(kHeadingFont, 2), {kMargin, 16, inner, 64}));
    auto upper = screen.upperParagraphLabel.connect(add(*scroll, text(kBodyFont), {kMargin, 88, inner, 72}));
    auto lower = screen.lowerParagraphLabel.connect(add(*scroll, text(kBodyFont), {kMargin, 168, inner, 72}));
    auto get = screen.getDiffuserButton.connect(bottomButton(*scroll, {kMargin, 0, inner, kButtonHeight}, ButtonStyle::primary, self,
                                                             &DiffuserRequiredViewController::getDiffuserButtonTapped));
    auto learn = screen.learnMoreButton.connect(bottomButton(*scroll, {kMargin, 0, inner, kButtonHeight}, ButtonStyle::secondary, self,
                                                             &DiffuserRequiredViewController::learnMoreButtonTapped));
    scroll->flowing = {heading, upper, lower};
    scroll->bottomButtons = {get, learn};
    // The texts start from the screen's middle.
    scroll->place = [guide, heading, upper, lower](ui::View& column) {
        const double middle = scene::screenMiddle(column);
        scene::setTop(*guide, middle);
        scene::setTop(*heading, middle + 16);
        scene::setTop(*upper, middle + 88);
        scene::setTop(*lower, middle + 168);
    };
    scene::closeButton(*scroll, screen, &DiffuserRequiredViewController::closeButtonTapped, "closeButton");
    return root;
}

// An option card: highlight, title, benefit rows and its button.
struct Card {
    std::shared_ptr<ui::View> view;
    std::shared_ptr<ui::Label> highlight, title;
    std::shared_ptr<ui::StackView> benefits;
    std::shared_ptr<ui::Button> button;
};

template <typename Action>
Card card(double width, const std::shared_ptr<GetDiffuserViewController>& screen, Action action) {
    constexpr double kPadding = 16;
    const double inner = width - 2 * kPadding;
    Card made;
    made.view = std::make_shared<ui::View>(Rect{0, 0, width, 236});
    made.view->setBackgroundColor(ui::Color::white(1, 0.12));
    made.view->layer().setCornerRadius(12);
    made.highlight = add(*made.view, text(kSmallFont, 1), {kPadding, 12, inner, 18});
    made.title = add(*made.view, text(kTitleFont, 1), {kPadding, 32, inner, 24});
    made.benefits = add(*made.view, std::make_shared<ui::StackView>(), {kPadding, 64, inner, 104});
    made.benefits->setAxis(ui::StackView::Axis::vertical);
    made.benefits->setSpacing(4);
    made.button = bottomButton(*made.view, {kPadding, 176, inner, 44}, ButtonStyle::primary, screen, action);
    return made;
}

// In a scroll view over the safe area: on a 4-inch phone the paper card lies below the screen
// until a swipe brings it in. The screen sizes the cards to their rows once it has its texts.
std::shared_ptr<ui::View> buildGetDiffuser(GetDiffuserViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width(), inner = W - 2 * kMargin;
    auto self = foundation::sharedFrom(&screen);
    auto root = blackRoot();
    auto scroll = scene::columnScrollView(*root);
    scroll->setOutletName("getDiffuserScrollView");
    auto heading = screen.headingLabel.connect(add(*scroll, text(kHeadingFont, 2), {kMargin, 0, inner, 64}));
    auto upper = screen.upperParagraphLabel.connect(add(*scroll, text(kBodyFont), {kMargin, 0, inner, 48}));

    auto options = screen.optionsStackView.connect(add(*scroll, std::make_shared<ui::StackView>(), {kMargin, 0, inner, 488}));
    options->setAxis(ui::StackView::Axis::vertical);
    options->setSpacing(16);
    auto accessory = card(inner, self, &GetDiffuserViewController::accessoryButtonTapped);
    screen.accessoryCard.connect(accessory.view);
    screen.accessoryBorderView.connect(accessory.view);
    screen.accessoryHighlightLabel.connect(accessory.highlight);
    screen.accessoryTitleLabel.connect(accessory.title);
    screen.accessoryBenefitStack.connect(accessory.benefits);
    screen.accessoryButton.connect(accessory.button);
    auto paper = card(inner, self, &GetDiffuserViewController::paperButtonTapped);
    paper.button->setBackgroundColor(std::nullopt);
    paper.button->layer().setBorderWidth(1);
    screen.paperCard.connect(paper.view);
    screen.paperHighlight.connect(paper.highlight);
    screen.paperHighlightLabel.connect(paper.highlight);
    screen.paperTitleLabel.connect(paper.title);
    screen.paperBenefitStack.connect(paper.benefits);
    screen.paperButton.connect(paper.button);
    options->addArrangedSubview(accessory.view);
    options->addArrangedSubview(paper.view);

    auto lower = screen.lowerParagraphLabel.connect(add(*scroll, text(kBodyFont), {kMargin, 0, inner, 48}));
    // The same places as below a 20-point status bar, the heading's second line clear of the close
    // button (28 to 72 there).
    scroll->place = [heading, upper, options, lower](ui::View& column) {
        scene::setTop(*heading, scene::belowStatusBar(76, column));
        scene::setTop(*upper, scene::belowStatusBar(144, column));
        scene::setTop(*options, scene::belowStatusBar(200, column));
        scene::setTop(*lower, scene::belowStatusBar(696, column));
    };
    // The lower paragraph follows the cards as they grow with their rows.
    scroll->flowing = {options, lower};
    scene::closeButton(*scroll, screen, &GetDiffuserViewController::closeButtonTapped, "closeButton");
    screen.outletsConnected();
    return root;
}

// The pages lie between the close button and the page indicator, wherever the safe area of the
// screen's `view` begins and ends when it lays out: a heading of two lines keeps clear of the close
// button (28 to 72 below a 20-point status bar).
double instructionsPagesTop(const ui::View& view) { return scene::belowStatusBar(76, view); }
constexpr double kBelowPages = 140;  // points from the pages' bottom to the safe area's
// The pages' height when built, below a 20-point status bar; they take the room their container
// is given when the screen lays out.
double builtPageHeight() { return ui::Screen::main().bounds().height() - kBelowPages - 76; }

std::shared_ptr<ui::View> buildInstructions(DiffuserInstructionsViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width(), inner = W - 2 * kMargin, bottom = bounds.height();
    auto self = foundation::sharedFrom(&screen);
    auto root = blackRoot();
    auto container = add(*root, std::make_shared<ui::View>(), {0, 76, W, builtPageHeight()}, kFill);
    auto dots = screen.pageControl.connect(add(*root, std::make_shared<ui::PageControl>(), {kMargin, bottom - 132, inner, 28}, kBottom));
    dots->setNumberOfPages(4);
    ui::reachByFinger(*dots);
    auto next = screen.nextButton.connect(bottomButton(*root, {kMargin, bottom - 92, inner, kButtonHeight}, ButtonStyle::primary, self,
                                                       &DiffuserInstructionsViewController::nextButtonTapped));
    next->layer().setCornerRadius(24);
    next->setClipsToBounds(true);
    // Last, over the pages' container.
    scene::closeButton(*root, screen, &DiffuserInstructionsViewController::closeButtonTapped, "closeButton");
    // From the screen's own safe area: in a sheet, which has no top inset of its own, where a
    // phone with a home button shows them.
    root->place = [container, dots, next](ui::View& view) {
        const double top = instructionsPagesTop(view), safeBottom = scene::safeBottom(view);
        scene::setTop(*container, top, std::max(0.0, safeBottom - kBelowPages - top));
        scene::setTop(*dots, safeBottom - 132);
        scene::setTop(*next, safeBottom - 92);
    };

    auto pager = ui::Storyboard::named("Diffuser")->instantiate<DiffuserInstructionsPageViewController>(
        "DiffuserInstructionsPageViewController");
    screen.performEmbedSegue(DiffuserInstructionsViewController::embedPagerSegue, pager, container);
    return root;
}

std::shared_ptr<ui::View> buildPager(DiffuserInstructionsPageViewController&) {
    return std::make_shared<ui::View>(Rect{0, 0, ui::Screen::main().bounds().width(), builtPageHeight()});
}

// The picture gives up height on a short phone, so that the text below it keeps room for four
// lines above the page indicator: sized from the page's height when it lays out.
std::shared_ptr<ui::View> buildContent(DiffuserContentViewController& page) {
    constexpr double kTextRoom = 80;  // points: four lines of the body text
    const double W = ui::Screen::main().bounds().width(), inner = W - 2 * kMargin, H = builtPageHeight();
    auto root = std::make_shared<scene::PlacedFromSafeArea<>>(Rect{0, 0, W, H});
    page.headingLabel.connect(add(*root, text(kHeadingFont, 2), {kMargin, 0, inner, 64}));
    page.subheadingLabel.connect(add(*root, text(kTitleFont, 2), {kMargin, 72, inner, 48}));
    auto picture = page.contentImageView.connect(add(*root, std::make_shared<ui::ImageView>(), {kMargin, 128, inner, 80}));
    picture->setContentMode(ui::ContentMode::scaleAspectFit);
    auto words = page.textLabel.connect(add(*root, text(kBodyFont), {kMargin, 216, inner, std::max(0.0, H - 216)}));
    root->place = [picture, words](ui::View& view) {
        const double height = view.bounds().height();
        const double pictureHeight = std::clamp(height - 128 - 8 - kTextRoom, 80.0, 160.0);
        scene::setTop(*picture, 128, pictureHeight);
        const double textTop = 128 + pictureHeight + 8;
        scene::setTop(*words, textTop, std::max(0.0, height - textTop));
    };
    return root;
}

// The accessory placement ---------------------------------------------------------------------

// The video area along the top, as tall as a third of the screen and more.
double videoHeight() { return ui::Screen::main().bounds().height() * 0.35; }

// The video area along the top (placementColumn's `place` puts it below the close button), and the
// container of the crosshairs over the whole screen, whose origin is the screen's, as the
// crosshairs' positions need.
std::shared_ptr<ui::View> placementRoot(ui::View& root, ui::Outlet<ui::View>& videoView, ui::Outlet<ui::View>& overlayView) {
    const Rect bounds = ui::Screen::main().bounds();
    videoView.connect(add(root, std::make_shared<ui::View>(), {0, 0, bounds.width(), videoHeight()}));
    auto overlay = overlayView.connect(add(root, std::make_shared<ui::View>(), bounds, kFill));
    return overlay;
}

// Below the video, over the crosshairs' container: the heading and the text, each as tall as its
// lines, and the `buttons` at the bottom of the safe area, 32 points above it, or below the text
// where a short phone has no room for both, a swipe away. Touches above it reach the crosshairs.
std::shared_ptr<scene::ColumnScrollView> placementColumn(scene::PlacedFromSafeArea<>& root, const std::shared_ptr<ui::View>& video,
                                                         ui::Outlet<ui::Label>& title, ui::Outlet<ui::Label>& body,
                                                         const std::vector<std::shared_ptr<ui::View>>& buttons) {
    const double W = ui::Screen::main().bounds().width(), inner = W - 2 * kMargin;
    auto column = std::make_shared<scene::ColumnScrollView>(Rect{0, videoHeight(), W, 0});
    column->setOutletName("placementColumnView");
    column->setAutoresizingMask(kFill);
    root.addSubview(column);
    // The video below the close button wherever the root's own safe area begins, the column from
    // the video's bottom to the safe area's bottom.
    root.place = [video, column](ui::View& view) {
        const double top = scene::belowStatusBar(64, view);
        scene::setTop(*video, top);
        scene::setTop(*column, top + video->frame().height(), scene::safeBottom(view) - top - video->frame().height());
    };
    auto heading = title.connect(add(*column, text(kHeadingFont, 2), {kMargin, 8, inner, 64}));
    auto paragraph = body.connect(add(*column, text(kBodyFont), {kMargin, 80, inner, 24}));
    column->flowing = {heading, paragraph};
    for (const auto& button : buttons) column->addSubview(button);
    column->bottomButtons = buttons;
    column->bottomMargin = 32;
    return column;
}

std::shared_ptr<ui::View> buildPlaceAccessory(PlaceAccessoryViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width(), inner = W - 2 * kMargin;
    auto self = foundation::sharedFrom(&screen);
    auto root = blackRoot();
    auto overlay = placementRoot(*root, screen.videoView, screen.crosshairsOverlayView);
    overlay->setUserInteractionEnabled(false);  // the crosshairs are fixed here
    auto primary = screen.primaryButton.connect(bottomButton(*root, {kMargin, 0, inner, kButtonHeight}, ButtonStyle::primary, self,
                                                             &PlaceAccessoryViewController::primaryButtonTapped));
    auto secondary = screen.secondaryButton.connect(bottomButton(*root, {kMargin, 0, inner, kButtonHeight}, ButtonStyle::secondary,
                                                                 self, &PlaceAccessoryViewController::secondaryButtonTapped));
    placementColumn(*root, screen.videoView.get(), screen.titleLabel, screen.textLabel, {primary, secondary});
    // Last, so that it lies above the crosshairs' container.
    scene::closeButton(*root, screen, &PlaceAccessoryViewController::closeButtonTapped, "closeButton");
    return root;
}

std::shared_ptr<ui::View> buildAdjustCrosshairs(AdjustCrosshairsViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width(), inner = W - 2 * kMargin;
    auto self = foundation::sharedFrom(&screen);
    auto root = blackRoot();
    // The crosshairs take the touches above the column.
    placementRoot(*root, screen.videoView, screen.crosshairsOverlayView);
    auto which = screen.whichOneIsTheFrontCameraButton.connect(add(*root, scene::titled(), {kMargin, 0, inner, 40}, kBottom));
    which->layer().setCornerRadius(8);
    ui::reachByFinger(*which);
    which->titleLabel()->setNumberOfLines(2);  // the question takes two lines in some languages
    which->addTarget(self, &AdjustCrosshairsViewController::whichOneIsTheFrontCameraTapped, ui::ControlEvents::touchUpInside);
    auto done = screen.doneButton.connect(bottomButton(*root, {kMargin, 0, inner, kButtonHeight}, ButtonStyle::primary, self,
                                                       &AdjustCrosshairsViewController::doneButtonTapped));
    auto reset = screen.resetButton.connect(bottomButton(*root, {kMargin, 0, inner, kButtonHeight}, ButtonStyle::secondary, self,
                                                         &AdjustCrosshairsViewController::resetButtonTapped));
    reset->layer().setBorderWidth(1);
    placementColumn(*root, screen.videoView.get(), screen.titleLabel, screen.textLabel, {which, done, reset});
    scene::closeButton(*root, screen, &AdjustCrosshairsViewController::closeButtonTapped, "closeButton");
    return root;
}

}  // namespace

void registerDiffuserStoryboard() {
    using ui::Storyboard;
    Storyboard::registerScene<DiffuserRequiredViewController>("Diffuser", "DiffuserRequiredViewController", &buildRequired);
    Storyboard::registerScene<GetDiffuserViewController>("Diffuser", "GetDiffuserViewController", &buildGetDiffuser);
    Storyboard::registerScene<DiffuserInstructionsViewController>("Diffuser", "DiffuserInstructionsViewController",
                                                                  &buildInstructions);
    Storyboard::registerScene<DiffuserInstructionsPageViewController>("Diffuser", "DiffuserInstructionsPageViewController",
                                                                      &buildPager);
    Storyboard::registerScene<DiffuserContentViewController>("Diffuser", "DiffuserContentViewController", &buildContent);
    Storyboard::registerScene<PlaceAccessoryViewController>("Settings", "PlaceAccessoryViewController", &buildPlaceAccessory);
    Storyboard::registerScene<AdjustCrosshairsViewController>("Settings", "AdjustCrosshairsViewController",
                                                              &buildAdjustCrosshairs);
}

}  // namespace vantelo
