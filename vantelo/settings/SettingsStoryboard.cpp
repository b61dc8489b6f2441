/*
 * Builds the three screens of the Settings storyboard in code and registers them, together with
 * the two row nibs, under their scene names. Each builder reads the main screen's size and creates
 * views at fixed frames. It connects them to the controller's named outlets and points buttons,
 * switches and tap recognisers at the controller through a shared pointer of its concrete type.
 * Column stacks the settings' sections with 8 points between rows. The scroll views' flowing lists
 * and place callbacks then move the views again at layout time. The settings and detection
 * builders call outletsConnected last, once their outlets are connected.
 */
#include "vantelo/settings/SettingsStoryboard.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ColumnScrollView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutAnchor.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StackView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TouchArea.h"
#include "vantelo/support/SceneBuilding.h"
#include "vantelo/settings/DiffuserDetectionViewController.h"
#include "vantelo/settings/DiffuserSelectionViewController.h"
#include "vantelo/settings/IlluminanceSelectView.h"
#include "vantelo/settings/SelectWorkflowView.h"
#include "vantelo/settings/SettingsViewController.h"

namespace vantelo {
namespace {

using ui::AutoresizingMask;
using ui::Rect;
using scene::add;
using scene::bottomButton;
using scene::ButtonStyle;
using scene::kWide;
using scene::text;
using scene::titled;

// Side margin of the rows. On a 375-point screen it leaves an inner width of 375 - 48 = 327.
constexpr double kMargin = 24;      // points
// Default height of a container or card made by Column.
constexpr double kRowHeight = 56;   // points
// Vertical spacing added after each row by Column::next. The same value is later given to the
// scroll view as its gap, so flowing keeps the spacing the rows were built with.
constexpr double kRowSpacing = 8;   // points
// Width given to every switch. Switches are placed 16 points in from their card's right edge.
constexpr double kSwitchWidth = 51;  // points
constexpr double kTopBar = 64;      // points: heading and close button above the scrolling content

// Fonts shared by the three builders: heading, section title, row title and body text.
const ui::Font kHeadingFont("SourceSerifPro-Semibold", 26);
const ui::Font kSectionFont("NunitoSans-ExtraBold", 13);
const ui::Font kRowFont("NunitoSans-Bold", 16);
const ui::Font kBodyFont("NunitoSans-Regular", 15);

// The rounded, translucent card behind most settings rows. Each call makes a new view, so every
// row gets its own.
std::shared_ptr<ui::View> box() {
    auto made = std::make_shared<ui::View>();
    made->setBackgroundColor(ui::Color::white(1, 0.12));
    made->layer().setCornerRadius(10);
    return made;
}

// Used both for the info icon's image and for the InfoButton's snapshot text, so both name the
// same image.
constexpr const char* kInfoIcon = "icon-info";

// The settings' root: the heading and the close button in a bar along the top of the safe area
// (a sheet begins below it; full screen, on a small phone, it begins under the status bar), and the
// rows scrolling below the bar down to the safe area's bottom, so no row passes under the close
// button and the last one comes above the home indicator.
class SettingsRootView final : public ui::View {
public:
    using ui::View::View;

    // Once made (a view takes subviews only then): the bar and the rows below it.
    void hold(std::shared_ptr<ui::View> bar, std::shared_ptr<ui::ColumnScrollView> rows) {
        // Kept so layoutSubviews can place them again on every pass.
        bar_ = std::move(bar);
        rows_ = std::move(rows);
        addSubview(bar_);
        addSubview(rows_);
        // The frames given at build time are only provisional. The safe-area insets are known only
        // once the view is shown.
        setNeedsLayout();  // where the bar goes is known once the view is on screen
    }

    void layoutSubviews() override {
        ui::View::layoutSubviews();
        // Before hold runs there is nothing to place.
        if (!bar_ || !rows_) return;
        const ui::EdgeInsets insets = safeAreaInsets();
        const Rect b = bounds();
        bar_->setFrame({0, insets.top, b.width(), kTopBar});
        // Example: bounds 375 x 844 with a top inset of 47 and a bottom inset of 34 put the bar at
        // y 47. The rows then run from y 111 with height 844 - 47 - 64 - 34 = 699. The max keeps
        // the height at 0 when the bounds are shorter than the bar and insets.
        rows_->setFrame({0, insets.top + kTopBar, b.width(), std::max(0.0, b.height() - insets.top - kTopBar - insets.bottom)});
    }

private:
    std::shared_ptr<ui::View> bar_;
    std::shared_ptr<ui::ColumnScrollView> rows_;
};

// The diffuser's information button lies over the icon that says what it is, so the screen as
// printed names it by that icon, and only while it can be tapped (the icon is hidden otherwise).
class InfoButton final : public ui::Button {
public:
    std::optional<ui::SnapshotText> snapshotText() override {
        // Disabled, the button reports itself as a button with no text, matching the hidden icon.
        if (!isEnabled()) return ui::SnapshotText{"button", std::nullopt};
        return ui::SnapshotText{"button", std::string("(image ") + kInfoIcon + ")"};
    }
};

template <typename T>
std::shared_ptr<T> self(ui::ViewController& screen) {
    // Gives the controller as a shared pointer of its concrete type, so targets and recognisers
    // can be given it. dynamic_pointer_cast yields null when the controller is not a T.
    return std::dynamic_pointer_cast<T>(screen.shared_from_this());
}

// Lays the settings' sections out top to bottom in the scrolling content.
class Column {
public:
    // content_ is a reference, so the Column must not outlive the view it fills. Here it lives
    // only for one builder call.
    Column(ui::View& content, double width) : content_(content), width_(width) {}

    double y() const { return y_; }
    void skip(double height) { y_ += height; }
    // Example: with a width of 375, next(56) at y 0 gives the frame (24, 0, 327, 56) and moves y
    // to 64, the row plus 8 points of spacing.
    Rect next(double height) {
        const Rect frame{kMargin, y_, width_ - 2 * kMargin, height};
        y_ += height + kRowSpacing;
        return frame;
    }
    // A section title takes 12 + 24 + 8 = 44 points of the column: the extra space above, the
    // one-line label and the spacing.
    std::shared_ptr<ui::Label> heading(ui::Outlet<ui::Label>& outlet) {
        skip(12);
        return outlet.connect(add(content_, text(kSectionFont, 1), next(24)));
    }
    // A plain view with no background, connected to an outlet.
    std::shared_ptr<ui::View> container(ui::Outlet<ui::View>& outlet, double height = kRowHeight) {
        return outlet.connect(add(content_, std::make_shared<ui::View>(), next(height)));
    }
    // Like container, but with the rounded card from box as its background.
    std::shared_ptr<ui::View> card(ui::Outlet<ui::View>& outlet, double height = kRowHeight) {
        return outlet.connect(add(content_, box(), next(height)));
    }

private:
    ui::View& content_;
    double width_;
    double y_ = 0;
};

// One line of the advanced settings: its label, its help button ("?") and its switch.
void advancedSetting(ui::View& card, double y, const std::shared_ptr<SettingsViewController>& screen,
                     ui::Outlet<ui::Label>& label, ui::Outlet<ui::Switch>& toggle,
                     void (SettingsViewController::*changed)(ui::Switch&), const std::string& helpName,
                     void (SettingsViewController::*help)(ui::Button&)) {
    // The frames are measured from the card's current width. Pinning the help button and the
    // switch with a flexible left margin keeps them on the right when the card widens.
    const double w = card.bounds().width();
    // As many lines as the label needs: the screen gives a longer one the room (layOutAdvancedSettings).
    label.connect(add(card, text(kBodyFont, 0), {16, y, w - 140, 40}));
    // Placed 4 points below the line's top, like the switch.
    auto helpButton = add(card, titled(helpName), {w - 116, y + 4, 32, 32}, AutoresizingMask::flexibleLeftMargin);
    helpButton->setTitle("?", ui::ControlState::normal);
    ui::reachByFinger(*helpButton);
    helpButton->addTarget(screen, help, ui::ControlEvents::touchUpInside);
    auto made = toggle.connect(add(card, std::make_shared<ui::Switch>(), {w - 16 - kSwitchWidth, y + 4, kSwitchWidth, 31},
                                   AutoresizingMask::flexibleLeftMargin));
    made->addTarget(screen, changed, ui::ControlEvents::valueChanged);
    ui::reachByFinger(*made);
}

std::shared_ptr<ui::View> buildSettingsScreen(SettingsViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    const double inner = W - 2 * kMargin;
    auto me = self<SettingsViewController>(screen);

    auto bar = std::make_shared<ui::View>(Rect{0, 0, W, kTopBar});
    // Width inner - 56 keeps the heading clear of the close button. On a 375-point screen, the
    // heading ends at 295 and the button spans 315 to 359.
    screen.settingsHeadingLabel.connect(add(*bar, text(kHeadingFont, 1), {kMargin, 16, inner - 56, 40}));
    auto close = add(*bar, titled("closeButton"), {W - 60, 12, 44, 44}, AutoresizingMask::flexibleLeftMargin);
    close->setTitle("✕", ui::ControlState::normal);
    close->addTarget(me, &SettingsViewController::dismissMe, ui::ControlEvents::touchUpInside);
    // The rows, top to bottom with the spacing they are built with: a hidden row takes no room, nor
    // the spacing above it, and the calibration block is as tall as the boxes it shows.
    auto scroll = std::make_shared<ui::ColumnScrollView>(Rect{0, kTopBar, W, bounds.height() - kTopBar});
    // Named so the scroll view can be found by its outlet name.
    scroll->setOutletName("settingsScrollView");
    scroll->setClipsToBounds(true);  // the rows pass under the bar
    scroll->setAlwaysBounceVertical(true);  // a list, also where its rows fit the sheet (an iPad)
    // Built at the main screen's size. hold then places the bar and the rows, and layoutSubviews
    // moves them below the safe-area top.
    auto root = std::make_shared<SettingsRootView>(bounds);
    root->hold(bar, scroll);
    root->setBackgroundColor(ui::Color::blackColor());
    // The content spans the full width W, and Column indents each row by kMargin on both sides.
    Column column(*scroll, W);

    // Calibration.
    column.heading(screen.calibrationHeadingLabel);
    column.container(screen.calibrateWorkflowView);
    auto custom = std::make_shared<ui::StackView>();
    custom->setAxis(ui::StackView::Axis::vertical);
    // The stack arranges two boxes, each 48 points tall, so its slot in the column is 96 points
    // tall. The frames given to the boxes are replaced by the stack's arrangement.
    screen.customCalibrationContainer.connect(add(*scroll, custom, column.next(2 * 48)));
    auto switchBox = screen.calibrationSwitchContainer.connect(add(*custom, box(), {0, 0, inner, 48}));
    screen.customCalibrationWorkflowLabel.connect(add(*switchBox, text(kRowFont, 2), {16, 4, inner - 100, 40}));
    auto calibrationSwitch = screen.customCalibrationSwitch.connect(
        add(*switchBox, std::make_shared<ui::Switch>(), {inner - 16 - kSwitchWidth, 8, kSwitchWidth, 31},
            AutoresizingMask::flexibleLeftMargin));
    calibrationSwitch->addTarget(me, &SettingsViewController::calibrationSwitchChanged, ui::ControlEvents::valueChanged);
    ui::reachByFinger(*calibrationSwitch);
    auto last = screen.lastCalibrationContainer.connect(add(*custom, box(), {0, 48, inner, 48}));
    // The arranged order puts the switch box above the box of the last calibration.
    custom->addArrangedSubview(switchBox);
    custom->addArrangedSubview(last);
    // The value takes the left half of the box. The date takes the right half, aligned right, so
    // the two meet in the middle: 163.5 points in, on a 327-point box.
    screen.lastCalibrationValueLabel.connect(add(*last, text(kBodyFont, 1), {16, 12, inner / 2 - 16, 24}));
    auto date = screen.lastCalibrationDateLabel.connect(add(*last, text(kBodyFont, 1), {inner / 2, 12, inner / 2 - 16, 24}));
    date->setTextAlignment(ui::TextAlignment::right);

    // Unit, diffuser, accessory placement, language.
    column.container(screen.illuminanceSelectView);
    auto diffuser = column.card(screen.diffuserWorkflowView);
    // Two lines: the type's title at y 8 and the selected type at y 30. Both stop 80 points short
    // of the right edge to leave room for the info icon.
    screen.diffuserTypeLabel.connect(add(*diffuser, text(kRowFont, 1), {16, 8, inner - 80, 20}));
    screen.diffuserSelectionLabel.connect(add(*diffuser, text(kBodyFont, 1), {16, 30, inner - 80, 20}));
    screen.diffuserTypeInfoIcon.connect(add(*diffuser, std::make_shared<ui::ImageView>(ui::Image::named(kInfoIcon)),
                                            {inner - 44, 16, 24, 24}, AutoresizingMask::flexibleLeftMargin));
    // The 40-point button shares its centre with the 24-point icon: both are centred at inner - 32
    // across and at 28 down.
    auto info = screen.diffuserTypeInfoButton.connect(
        add(*diffuser, std::make_shared<InfoButton>(), {inner - 52, 8, 40, 40}, AutoresizingMask::flexibleLeftMargin));
    info->addTarget(me, &SettingsViewController::diffuserTypeInfoTapped, ui::ControlEvents::touchUpInside);
    ui::reachByFinger(*info);
    // A tap anywhere on the card goes to diffuserWorkflowTapped. The info button has its own
    // action.
    auto diffuserTap = std::make_shared<ui::TapGestureRecognizer>();
    diffuserTap->addTarget(me, &SettingsViewController::diffuserWorkflowTapped);
    diffuser->addGestureRecognizer(diffuserTap);
    column.container(screen.accessoryPlacementHelpWorkflowView);
    auto language = column.card(screen.languageWorkflowView);
    // Same half-and-half split as the calibration box: label on the left, current language on the
    // right, aligned right.
    screen.languageWorkflowLabel.connect(add(*language, text(kRowFont, 1), {16, 16, inner / 2 - 16, 24}));
    auto selected = screen.languageSelectionLabel.connect(add(*language, text(kBodyFont, 1), {inner / 2, 16, inner / 2 - 16, 24}));
    selected->setTextAlignment(ui::TextAlignment::right);
    auto languageTap = std::make_shared<ui::TapGestureRecognizer>();
    languageTap->addTarget(me, &SettingsViewController::languageWorkflowTapped);
    language->addGestureRecognizer(languageTap);

    // Advanced settings.
    constexpr double line = 44;
    // 40 points for the title line plus five lines of 44 points: 260 points in all. Each
    // advancedSetting call below starts at 40 + k × 44.
    auto pro = column.card(screen.proSettingsView, 40 + 5 * line);
    screen.proSettingsWorkflowLabel.connect(add(*pro, text(kRowFont, 1), {16, 8, inner - 32, 28}));
    advancedSetting(*pro, 40, me, screen.proSettingsAdvancedReadingsLabel, screen.advancedReadingsSwitch,
                    &SettingsViewController::advancedReadingsSwitchChanged, "advancedReadingsGuideButton",
                    &SettingsViewController::advancedReadingsGuideButtonTapped);
    advancedSetting(*pro, 40 + line, me, screen.proSettingsPositionIndicatorLabel, screen.positionIndicationSwitch,
                    &SettingsViewController::positionIndicationSwitchChanged, "positionIndicationGuideButton",
                    &SettingsViewController::positionIndicationGuideButtonTapped);
    advancedSetting(*pro, 40 + 2 * line, me, screen.proSettingsDisableTouchesLabel, screen.disableTouchesSwitch,
                    &SettingsViewController::disableTouchesSwitchChanged, "disableTouchesGuideButton",
                    &SettingsViewController::disableTouchesGuideButtonTapped);
    advancedSetting(*pro, 40 + 3 * line, me, screen.proSettingsLatchingHoldModeLabel, screen.latchingHoldModeSwitch,
                    &SettingsViewController::latchingHoldModeSwitchChanged, "latchingHoldGuideButton",
                    &SettingsViewController::latchingHoldGuideButtonTapped);
    advancedSetting(*pro, 40 + 4 * line, me, screen.proSettingsSpeechModeLabel, screen.speechModeSwitch,
                    &SettingsViewController::speedModeSwitchChanged, "speechModeGuideButton",
                    &SettingsViewController::speechModeGuideButtonTapped);

    // Danger zone.
    column.heading(screen.dangerZoneHeadingLabel);
    auto detection = column.card(screen.diffuserDetectionView);
    // The last argument is a zero autoresizing mask, so the icon does not resize with the card.
    auto danger = add(*detection, std::make_shared<ui::ImageView>(ui::Image::named("icon-diffuser")), {16, 16, 16, 24}, 0);
    danger->setOutletName("dangerIcon");
    // Needed so the width constraint, not the frame, decides the icon's width.
    danger->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The icon starts 0 wide. The constraint is kept as an outlet, so the settings screen holds
    // it.
    auto dangerWidth = screen.dangerIconWidthConstraint.connect(danger->widthAnchor().constraintEqualToConstant(0));
    dangerWidth->setActive(true);
    // The label starts at x 40, past the icon's slot, and ends 80 points short of the right edge,
    // before the switch.
    screen.diffuserDetectionLabel.connect(add(*detection, text(kRowFont, 2), {40, 8, inner - 120, 40}));
    auto detectionSwitch = screen.diffuserDetectionSwitch.connect(
        add(*detection, std::make_shared<ui::Switch>(), {inner - 16 - kSwitchWidth, 12, kSwitchWidth, 31},
            AutoresizingMask::flexibleLeftMargin));
    detectionSwitch->addTarget(me, &SettingsViewController::diffuserDetectionSwitchChanged, ui::ControlEvents::valueChanged);
    ui::reachByFinger(*detectionSwitch);

    // Information.
    column.heading(screen.infoHeadingLabel);
    // Five containers, each 56 points tall with spacing below, in the order they appear.
    column.container(screen.onboardingWorkflowView);
    column.container(screen.websiteWorkflowView);
    column.container(screen.translationImprovementWorkflowView);
    column.container(screen.feedbackWorkflowView);
    column.container(screen.referAFriendWorkflowView);

    // Support and footer.
    column.skip(16);
    // The support block spans the whole width, not the margin, so it is placed at column.y()
    // directly instead of through next.
    auto contact = screen.contactView.connect(add(*scroll, std::make_shared<ui::View>(), {0, column.y(), W, 128}));
    contact->setBackgroundColor(ui::Color::white(1, 0.08));
    // "Need help?" follows the icon; where the icon is hidden it moves left into its place.
    auto icon = screen.supportIconView.connect(add(*contact, std::make_shared<ui::ImageView>(ui::Image::named("icon-guides")),
                                                   {kMargin + 8, 16, 32, 32}, 0));
    auto needHelp = screen.needHelpLabel.connect(add(*contact, text(kRowFont, 2), {kMargin + 44, 16, inner - 44, 40}, 0));
    needHelp->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto needHelpLeading = screen.needHelpTextConstraint.connect(
        needHelp->leadingAnchor().constraintEqualTo(icon->trailingAnchor(), kMargin + 44 - icon->frame().maxX()));
    needHelpLeading->setActive(true);
    auto support = screen.supportButton.connect(add(*contact, titled(), {kMargin, 68, inner, 44}));
    support->setBackgroundColor(ui::Color::named("color-button"));
    support->layer().setCornerRadius(8);
    support->addTarget(me, &SettingsViewController::supportButtonTapped, ui::ControlEvents::touchUpInside);
    // Moves the column past the support block's 128 points and the spacing below it, which next
    // was not used to add.
    column.skip(128 + 8);
    screen.versionLabel.connect(add(*scroll, text(kBodyFont, 1), column.next(20)));
    screen.copyrightLabel.connect(add(*scroll, text(kBodyFont, 1), column.next(20)));
    // Takes every subview added so far, in the order added, so the scroll view lays the rows out
    // in that order at layout time.
    scroll->flowing = scroll->subviews();
    // Matches kRowSpacing, so flowing keeps the spacing the rows were built with.
    scroll->gap = kRowSpacing;
    scroll->bottomMargin = 24;

    // Called after every outlet above is connected, so its styling finds them all.
    screen.outletsConnected();
    return root;
}

std::shared_ptr<ui::View> buildDiffuserSelectionScreen(DiffuserSelectionViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    const double inner = W - 2 * kMargin;
    auto me = self<DiffuserSelectionViewController>(screen);
    auto root = scene::screenWithCloseButton(screen, &DiffuserSelectionViewController::closeButtonTapped, "closeButton");
    // Zero lines lets the heading wrap to as many lines as it needs.
    auto heading = screen.headingLabel.connect(add(*root, text(kHeadingFont, 0), {kMargin, 72, inner, 36}));
    // The starting frames follow the same rule as place below: 72 + 36 + 8 = 116, 116 + 96 + 4 =
    // 216 and 216 + 72 + 4 = 292.
    auto upper = screen.upperParagraphLabel.connect(add(*root, text(kBodyFont), {kMargin, 116, inner, 96}));
    auto lower = screen.lowerParagraphLabel.connect(add(*root, text(kBodyFont), {kMargin, 216, inner, 72}));
    auto learnMore = screen.learnMoreButton.connect(add(*root, titled(), {kMargin, 292, inner, 36}));
    ui::reachByFinger(*learnMore);  // drawn 36 points tall
    learnMore->setTitleColor(ui::Color::named("color-orange"), ui::ControlState::normal);
    learnMore->addTarget(me, &DiffuserSelectionViewController::learnMoreButtonTapped, ui::ControlEvents::touchUpInside);
    // Both buttons start at y 0. The place callback below sets their final position.
    auto paper = screen.paperDiffuserButton.connect(bottomButton(*root, {kMargin, 0, inner, 52}, ButtonStyle::secondary, me,
                                                                 &DiffuserSelectionViewController::paperDiffuserButtonTapped));
    auto seldrake = screen.seldrakeDiffuserButton.connect(bottomButton(*root, {kMargin, 0, inner, 52}, ButtonStyle::primary, me,
                                                                       &DiffuserSelectionViewController::seldrakeDiffuserButtonTapped));
    // Above the home indicator where there is one.
    root->place = [heading, upper, lower, learnMore, paper, seldrake](ui::View& view) {
        // A heading too long for one line takes a second, and the texts below it follow it down
        // at their gaps.
        constexpr double unbounded = 1e9;  // points
        // Example: a heading that measures 68 points puts the upper paragraph at 72 + 68 + 8 =
        // 148, and the texts below move down with it.
        const double headingHeight = std::max(36.0, heading->sizeThatFits({heading->frame().width(), unbounded}).height);
        scene::setTop(*heading, 72, headingHeight);
        scene::setTop(*upper, heading->frame().maxY() + 8);
        scene::setTop(*lower, upper->frame().maxY() + 4);
        scene::setTop(*learnMore, lower->frame().maxY() + 4);
        // Measured from the safe bottom: the paper button spans safeBottom - 152 to -100 and the
        // accessory button -88 to -36, leaving 12 points between them.
        scene::setTop(*paper, scene::safeBottom(view) - 152);
        scene::setTop(*seldrake, scene::safeBottom(view) - 88);
    };
    return root;
}

// In a scroll view over the safe area: on a 4-inch phone the warning and the two buttons follow
// the paragraph below the screen, where a swipe brings them in.
std::shared_ptr<ui::View> buildDiffuserDetectionScreen(DiffuserDetectionViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    const double inner = W - 2 * kMargin;
    auto me = self<DiffuserDetectionViewController>(screen);
    // A black root with a column scroll view over it, which lays out the content.
    auto root = scene::blackRoot();
    auto scroll = scene::columnScrollView(*root);
    scroll->setOutletName("diffuserDetectionScrollView");
    // The heading may take two lines within its 72 points.
    auto heading = screen.headingLabel.connect(add(*scroll, text(kHeadingFont, 2), {kMargin, 0, inner, 72}));
    // As tall as its lines (the column grows it), so the tooltip's room follows its text.
    auto upper = screen.upperParagraphLabel.connect(add(*scroll, text(kBodyFont), {kMargin, 0, inner, 24}));
    // The tooltip opens above its button over this room, which keeps the paragraph readable while
    // it shows.
    auto room = add(*scroll, std::make_shared<ui::View>(),
                    {kMargin, 0, inner, DiffuserDetectionViewController::TOOLTIP_HEIGHT - 2 * scroll->gap}, 0);
    // The room takes no touches.
    room->setUserInteractionEnabled(false);
    auto tooltipButton = screen.diffuserTooltipButton.connect(
        add(*scroll, titled(), {W / 2 - 22, 0, 44, 44}, 0));
    tooltipButton->setImage(ui::Image::named("icon-diffuser"), ui::ControlState::normal);
    tooltipButton->addTarget(me, &DiffuserDetectionViewController::diffuserButtonTapped, ui::ControlEvents::touchUpInside);
    auto warning = screen.warningView.connect(
        add(*scroll, std::make_shared<ui::View>(), {kMargin, 0, inner, 88}, kWide));
    // A 1-point border with 8-point rounded corners frames the warning.
    warning->layer().setBorderWidth(1);
    warning->layer().setCornerRadius(8);
    screen.warningTextLabel.connect(add(*warning, text(kBodyFont), {12, 8, inner - 24, 72}));
    auto disable = screen.disableDetectionButton.connect(bottomButton(*scroll, {kMargin, 0, inner, 52}, ButtonStyle::secondary, me,
                                                                      &DiffuserDetectionViewController::disableDetectionButtonTapped));
    auto cancel = screen.cancelButton.connect(bottomButton(*scroll, {kMargin, 0, inner, 52}, ButtonStyle::primary, me,
                                                           &DiffuserDetectionViewController::cancelButtonTapped));
    // The places they have below a 20-point status bar.
    const double gap = scroll->gap;
    scroll->place = [heading, upper, room, tooltipButton, warning, gap](ui::View& column) {
        scene::setTop(*heading, scene::belowStatusBar(72, column));
        scene::setTop(*upper, scene::belowStatusBar(152, column));
        scene::setTop(*room, scene::belowStatusBar(184, column));
        // The button sits where the room plus its gaps ends, one gap up from 184 + 120 = 304 below
        // the status bar.
        scene::setTop(*tooltipButton, scene::belowStatusBar(184 + DiffuserDetectionViewController::TOOLTIP_HEIGHT, column) - gap);
        // The warning's place, 356 points below the status bar, is kept by the place callback.
        scene::setTop(*warning, scene::belowStatusBar(356, column));
    };
    // Only these five flow. The two action buttons are handed to the scroll view separately as its
    // bottom buttons.
    scroll->flowing = {heading, upper, room, tooltipButton, warning};
    scroll->bottomButtons = {disable, cancel};
    // The close button is added to the scroll view after the content is set up.
    scene::closeButton(*scroll, screen, &DiffuserDetectionViewController::closeButtonTapped, "closeButton");
    // Called after every outlet of this screen is connected.
    screen.outletsConnected();
    return root;
}

}  // namespace

// Registers the two row nibs, then the three scenes of the "Settings" storyboard. Each scene is
// built by its function when the storyboard makes that controller.
void registerSettingsStoryboard() {
    SelectWorkflowView::registerNib();
    IlluminanceSelectView::registerNib();
    ui::Storyboard::registerScene<SettingsViewController>("Settings", "SettingsViewController", &buildSettingsScreen);
    ui::Storyboard::registerScene<DiffuserSelectionViewController>("Settings", "DiffuserSelectionViewController",
                                                                   &buildDiffuserSelectionScreen);
    ui::Storyboard::registerScene<DiffuserDetectionViewController>("Settings", "DiffuserDetectionViewController",
                                                                   &buildDiffuserDetectionScreen);
}

}  // namespace vantelo
