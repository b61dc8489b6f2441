#include "vantelo/calibration/CalibrationStoryboard.h"

#include <algorithm>
#include <memory>

#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchArea.h"
#include "vantelo/calibration/CalibrationContentViewController.h"
#include "vantelo/calibration/CalibrationInfoViewController.h"
#include "vantelo/calibration/CalibrationPageViewController.h"
#include "vantelo/calibration/CalibrationReferenceViewController.h"
#include "vantelo/calibration/CalibrationViewController.h"
#include "vantelo/support/SceneBuilding.h"

namespace vantelo {
namespace {

using ui::AutoresizingMask;
using ui::Rect;
using scene::add;
using scene::bottomButton;
using scene::ButtonStyle;
using scene::kWide;
using scene::screenWithCloseButton;
using scene::text;
using scene::titled;

constexpr unsigned kFill = AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;
constexpr double kMargin = 24;  // points

const ui::Font kHeadingFont("SourceSerifPro-Semibold", 26);
const ui::Font kRowFont("NunitoSans-Bold", 17);
const ui::Font kBodyFont("NunitoSans-Regular", 16);
const ui::Font kReadingFont("NunitoSans-Bold", 64);
constexpr double kPagerTop = 72;      // points, below the close button (28 to 72) under a 20-point status bar
constexpr double kBottomZone = 120;   // points kept above the safe area's bottom for the page indicator and the button

// The pages' top in the calibration screen's `view`, below the close button wherever its safe area
// begins; read when it lays out.
double pagerTop(const ui::View& view) { return scene::belowStatusBar(kPagerTop, view); }
// The top of the page indicator and the button's zone, above the home indicator where there is one.
double bottomZoneTop(const ui::View& view) { return scene::safeBottom(view) - kBottomZone; }
// The pages' height when built, below a 20-point status bar; the pages take the room their
// container is given when the screen lays out.
double builtPageHeight() { return ui::Screen::main().bounds().height() - kBottomZone - kPagerTop; }

// A tappable row (a card) with its label; the tap calls `action` on `screen`.
std::shared_ptr<ui::View> row(ui::View& parent, Rect frame, const std::shared_ptr<CalibrationReferenceViewController>& screen,
                              void (CalibrationReferenceViewController::*action)(), ui::Outlet<ui::Label>& label) {
    auto card = add(parent, std::make_shared<ui::View>(), frame);
    card->setBackgroundColor(ui::Color::white(1, 0.12));
    card->layer().setCornerRadius(12);
    label.connect(add(*card, text(kRowFont, 2), {16, 8, frame.width() - 32, frame.height() - 16}));
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(screen, action);
    card->addGestureRecognizer(tap);
    return card;
}

// In a column over the safe area, at the places it has below a 20-point status bar: on a 4-inch
// phone the developer row leaves no room for the how-to panel, which then follows it and a swipe
// brings it in. The panel reaches the screen's bottom edge, its button above the home indicator.
std::shared_ptr<ui::View> buildReferenceScreen(CalibrationReferenceViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    const double inner = W - 2 * kMargin;
    auto root = scene::blackRoot();
    auto self = foundation::sharedFrom(&screen);
    auto column = scene::columnScrollView(*root);
    column->reachesBottomEdge = true;
    column->bottomMargin = 0;
    auto heading = screen.calibrationReferenceLabel.connect(add(*column, text(kHeadingFont, 1), {kMargin, 0, inner, 36}));
    ui::reachByFinger(*heading);  // it takes a developer's taps
    auto intro = screen.calibrationReferenceTextLabel.connect(add(*column, text(kBodyFont), {kMargin, 0, inner, 96}));

    auto light = screen.lightCalibrationWorkflowView.connect(row(*column, {kMargin, 0, inner, 72}, self,
                                                                 &CalibrationReferenceViewController::lightCalibrationWorkflowTapped,
                                                                 screen.calibrationReferenceLightOutputLabel));
    auto meter = screen.meterCalibrationWorkflowView.connect(row(*column, {kMargin, 0, inner, 72}, self,
                                                                 &CalibrationReferenceViewController::meterCalibrationWorkflowTapped,
                                                                 screen.calibrationReferenceMeterLabel));
    auto developer = screen.developerModeWorkflowView.connect(add(*column, std::make_shared<ui::View>(), {kMargin, 0, inner, 56}));
    auto developerTitle = add(*developer, text(kRowFont, 1), {16, 8, inner - 32, 40});
    developerTitle->setText("Developer mode");  // shown to developers only, not translated
    auto developerTap = std::make_shared<ui::TapGestureRecognizer>();
    developerTap->addTarget(self, &CalibrationReferenceViewController::developerCalibrationWorkflowTapped);
    developer->addGestureRecognizer(developerTap);

    // The how-to panel along the bottom edge.
    auto howTo = screen.howToView.connect(add(*column, std::make_shared<ui::View>(), {0, 0, W, 150}));
    howTo->setBackgroundColor(ui::Color::white(1, 0.12));
    CalibrationReferenceViewController::styleHowToView(*howTo);
    screen.calibrationReferenceNeedHelpLabel.connect(add(*howTo, text(kBodyFont, 2), {kMargin, 16, inner, 44}));
    auto howToButton = screen.howToButton.connect(add(*howTo, titled(), {kMargin, 72, inner, 48}));
    howToButton->addTarget(self, &CalibrationReferenceViewController::howToButtonTapped, ui::ControlEvents::touchUpInside);
    // The places they have below a 20-point status bar.
    column->place = [heading, intro, light, meter, developer](ui::View& view) {
        scene::setTop(*heading, scene::belowStatusBar(72, view));
        scene::setTop(*intro, scene::belowStatusBar(116, view));
        scene::setTop(*light, scene::belowStatusBar(228, view));
        scene::setTop(*meter, scene::belowStatusBar(316, view));
        scene::setTop(*developer, scene::belowStatusBar(404, view));
    };
    column->flowing = {heading, intro, light, meter, developer};
    column->bottomButtons = {howTo};
    column->buttonSpacing = 16;
    // The panel reaches below the home indicator where there is one.
    root->place = [column, howTo](ui::View& view) {
        scene::setTop(*howTo, howTo->frame().minY(), 150 + view.safeAreaInsets().bottom);
        column->setNeedsLayout();
    };
    // Added last: the heading, as wide as the screen's margins, lies under its corner.
    scene::closeButton(*column, screen, &CalibrationReferenceViewController::dismissButtonTapped, "dismissButton");

    // Over everything: black while the calibration counts down, otherwise invisible.
    auto blackout = screen.blackoutViewOverlay.connect(add(*root, std::make_shared<ui::View>(), bounds, kFill));
    blackout->setBackgroundColor(ui::Color::blackColor());
    blackout->setAlpha(0);
    blackout->setUserInteractionEnabled(false);
    return root;
}

std::shared_ptr<ui::View> buildInfoScreen(CalibrationInfoViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    const double H = bounds.height();
    const double inner = W - 2 * kMargin;
    auto root = screenWithCloseButton(screen, &CalibrationInfoViewController::closeButtonTapped, "closeButton");
    auto self = foundation::sharedFrom(&screen);
    screen.whyCalibrateHeading.connect(add(*root, text(kHeadingFont, 2), {kMargin, 72, inner, 72}));
    screen.whyCalibrateSublabel.connect(add(*root, text(kRowFont, 2), {kMargin, 152, inner, 48}));
    screen.whyCalibrateInfoText.connect(add(*root, text(kBodyFont), {kMargin, 208, inner, H - 400}));
    screen.readGuideButton.connect(bottomButton(*root, {kMargin, H - 176, inner, 52}, ButtonStyle::secondary, self,
                                                &CalibrationInfoViewController::ReadGuideButtonTapped));
    screen.gotItButton.connect(bottomButton(*root, {kMargin, H - 108, inner, 52}, ButtonStyle::primary, self,
                                            &CalibrationInfoViewController::proceedTouched));
    return root;
}


// The calibration screen: the pages between the close button and the page indicator, the Next /
// Calibrate button below, and two overlays over everything (the countdown's darkening and the
// flash), transparent and inert until used.
std::shared_ptr<ui::View> buildCalibrationScreen(CalibrationViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    auto root = screenWithCloseButton(screen, &CalibrationViewController::dismissButtonTapped, "dismissButton");
    auto self = foundation::sharedFrom(&screen);

    const double H = bounds.height();
    auto pages = screen.pageControl.connect(add(*root, std::make_shared<ui::PageControl>(),
                                                {W / 2 - 60, H - kBottomZone + 12, 120, 28},
                                                kWide | AutoresizingMask::flexibleTopMargin));
    pages->setNumberOfPages(CalibrationPageViewController::PAGE_COUNT);
    pages->setUserInteractionEnabled(false);
    auto next = screen.nextButton.connect(add(*root, titled(), {kMargin, H - kBottomZone + 52, W - 2 * kMargin, 48},
                                              kWide | AutoresizingMask::flexibleTopMargin));
    next->setBackgroundColor(ui::Color::named("color-button"));
    next->addTarget(self, &CalibrationViewController::nextButtonTapped, ui::ControlEvents::touchUpInside);

    auto countdown = screen.countdownOverlay.connect(add(*root, std::make_shared<ui::View>(), bounds, kFill));
    countdown->setBackgroundColor(ui::Color::white(0, 0.85));
    countdown->setAlpha(0);  // takes every touch while it darkens the screen
    auto flash = screen.flashOverlay.connect(add(*root, std::make_shared<ui::View>(), bounds, kFill));
    flash->setBackgroundColor(ui::Color::whiteColor());
    flash->setAlpha(0);
    flash->setUserInteractionEnabled(false);
    screen.outletsConnected();

    // The pages, embedded under the overlays once everything else is in place.
    auto container = std::make_shared<ui::View>(Rect{0, kPagerTop, W, builtPageHeight()});
    container->setAutoresizingMask(kFill);
    root->insertSubview(container, 0);
    auto pager = ui::Storyboard::named("Calibration")->instantiate<CalibrationPageViewController>("CalibrationPageViewController");
    screen.performEmbedSegue(CalibrationViewController::embedPagerSegue, pager, container);
    // Between the close button and the page indicator, from the screen's own safe area: in a sheet,
    // which has no top inset of its own, where a phone with a home button shows them.
    root->place = [container, pages, next](ui::View& view) {
        const double top = pagerTop(view), zone = bottomZoneTop(view);
        scene::setTop(*container, top, std::max(0.0, zone - top));
        scene::setTop(*pages, zone + 12);
        scene::setTop(*next, zone + 52);
    };
    return root;
}


std::shared_ptr<ui::View> buildCalibrationPager(CalibrationPageViewController&) {
    return std::make_shared<ui::View>(Rect{0, 0, ui::Screen::main().bounds().width(), builtPageHeight()});
}


// `view` placed by constraints in `parent`: left and width as in `frame`, its top `spacing`
// points below `above` (the spacing is the returned constraint), its height as in `frame`.
std::shared_ptr<ui::LayoutConstraint> below(ui::View& parent, const std::shared_ptr<ui::View>& view, Rect frame,
                                            ui::View& above, double spacing) {
    view->setFrame(frame);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent.addSubview(view);
    auto top = view->topAnchor().constraintEqualTo(above.bottomAnchor(), spacing);
    parent.addConstraints({view->leftAnchor().constraintEqualTo(parent.leftAnchor(), frame.origin.x),
                           view->widthAnchor().constraintEqualToConstant(frame.width()),
                           view->heightAnchor().constraintEqualToConstant(frame.height()), top});
    return top;
}

// A warning of a page in `parent`, below `above`: its button (the top spacing is `margin`) and,
// below the button, its label; a tap on the button calls `action` on `page`.
void warning(ui::View& parent, ui::View& above, ui::Outlet<ui::Button>& button, ui::Outlet<ui::LayoutConstraint>& margin,
             ui::Outlet<ui::Label>& label, const std::shared_ptr<CalibrationContentViewController>& page,
             void (CalibrationContentViewController::*action)(ui::Button&)) {
    const double width = parent.frame().width();
    const double top = above.frame().maxY() + 8;
    auto made = titled(button.name());
    made->setTitle("⚠️", ui::ControlState::normal);
    margin.connect(below(parent, made, {width / 2 - 22, top, 44, 44}, above, 8));
    button.connect(made);
    made->addTarget(page, action, ui::ControlEvents::touchUpInside);
    auto caption = text(kBodyFont, 2);
    caption->setTextAlignment(ui::TextAlignment::center);
    below(parent, caption, {0, top + 48, width, 40}, *made, 4);
    label.connect(caption);
}

// One calibration page: every part of the four pages, of which the page shows its own. They
// form a column: a subheading that needs more lines than its place holds (a long translation on
// a 4-inch phone) pushes what follows down, and a swipe brings it in. The column clips what it
// scrolls out, as a scroll view does on the phone, so nothing scrolled up lies under the close
// button above the pages.
std::shared_ptr<ui::View> buildCalibrationPage(CalibrationContentViewController& page) {
    const double W = ui::Screen::main().bounds().width();
    const double H = builtPageHeight();
    const double inner = W - 2 * kMargin;
    auto root = std::make_shared<ui::View>(Rect{0, 0, W, H});
    auto self = foundation::sharedFrom(&page);
    auto scroll = add(*root, std::make_shared<scene::ColumnScrollView>(), {0, 0, W, H}, kFill);
    page.scrollView.connect(scroll);
    scroll->setClipsToBounds(true);
    scroll->gap = 4;

    auto heading = page.headingLabel.connect(add(*scroll, text(kHeadingFont, 2), {kMargin, 8, inner, 64}));
    auto subheading = page.subheadingLabel.connect(add(*scroll, text(kBodyFont), {kMargin, 76, inner, 64}));
    auto frame = page.contentImageContainerView.connect(add(*scroll, std::make_shared<ui::View>(), {kMargin, 148, inner, 180}));
    page.contentImageView.connect(add(*frame, std::make_shared<ui::ImageView>(), {0, 0, inner, 180}, kFill))
        ->setContentMode(ui::ContentMode::scaleAspectFit);
    auto centre = page.centerLabel.connect(add(*scroll, text(kRowFont, 2), {kMargin, 148, inner, 48}));

    // Page 1: the active light source.
    auto card = page.lightSelectionView.connect(add(*scroll, std::make_shared<ui::View>(), {kMargin, 204, inner, 96}));
    card->setBackgroundColor(ui::Color::white(1, 0.12));
    card->layer().setCornerRadius(12);
    page.lightSourceImageView.connect(add(*card, std::make_shared<ui::ImageView>(), {12, 12, 72, 72}, AutoresizingMask::none));
    page.lightSourceLabel.connect(add(*card, text(kRowFont, 1), {96, 20, inner - 108, 24}));
    page.lightSourceSublabel.connect(add(*card, text(kBodyFont, 2), {96, 48, inner - 108, 40}));

    // Page 2: the reference value and its unit.
    auto entry = page.referenceInputView.connect(add(*scroll, std::make_shared<ui::View>(), {kMargin, 204, inner, 270}));
    auto units = page.calibrationUnitSwitch.connect(
        add(*entry, std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"lux", "PPFD"}), {0, 0, inner, 34}));
    units->addTarget(self, &CalibrationContentViewController::calibrationUnitChanged, ui::ControlEvents::valueChanged);
    // Its top is the entry's: its touch area grows down, under the field drawn over it.
    units->setTouchOutsets({0, 0, 10, 0});
    auto field = page.inputTextField.connect(add(*entry, std::make_shared<ui::TextField>(), {0, 42, inner, 56}));
    field->setKeyboardType(ui::KeyboardType::numberPad);
    field->setFont(kReadingFont);
    field->addTarget(self, &CalibrationContentViewController::inputTextEdited, ui::ControlEvents::editingChanged);
    // The low-light tooltip rises above its button: the room it takes keeps it off the field.
    auto tooltipRoom = add(*entry, std::make_shared<ui::View>(), {0, 98, inner, CalibrationContentViewController::TOOLTIP_HEIGHT});
    tooltipRoom->setUserInteractionEnabled(false);
    warning(*entry, *tooltipRoom, page.lowLightWarningButton, page.lowLightWarningTopMargin, page.lowLightWarningLabel,
            self, &CalibrationContentViewController::lowLightWarningButtonTapped);

    // Page 3: the live uncalibrated reading. The not-diffused tooltip rises above its button as the
    // low-light one does: the room it takes keeps it off the reading's unit.
    const double liveHeight = 240 + CalibrationContentViewController::TOOLTIP_HEIGHT;
    auto live = page.peakMeasurementView.connect(add(*scroll, std::make_shared<ui::View>(), {kMargin, 204, inner, liveHeight}));
    page.currentMeasurementLabel.connect(add(*live, text(kReadingFont, 1), {0, 0, inner, 80}))
        ->setTextAlignment(ui::TextAlignment::center);
    page.calibrationUnitLabel.connect(add(*live, text(kRowFont, 1), {0, 84, inner, 24}))->setTextAlignment(ui::TextAlignment::center);
    auto unit = page.calibrationUnitSublabel.connect(add(*live, text(kBodyFont, 1), {0, 110, inner, 22}));
    unit->setTextAlignment(ui::TextAlignment::center);
    auto diffuserTooltipRoom =
        add(*live, std::make_shared<ui::View>(), {0, unit->frame().maxY(), inner, CalibrationContentViewController::TOOLTIP_HEIGHT});
    diffuserTooltipRoom->setUserInteractionEnabled(false);
    warning(*live, *diffuserTooltipRoom, page.diffuserWarningButton, page.diffuserWarningButtonTopMargin, page.diffuserLabel,
            self, &CalibrationContentViewController::needsDiffuserButtonTapped);
    // Each page shows the picture or the centre line, and at most one of the three parts below.
    scroll->flowing = {heading, subheading, frame, centre, card, entry, live};

    page.outletsConnected();
    return root;
}

}  // namespace

void registerCalibrationStoryboard() {
    ui::Storyboard::registerScene<CalibrationReferenceViewController>("Calibration", "CalibrationReferenceViewController",
                                                                      &buildReferenceScreen);
    ui::Storyboard::registerScene<CalibrationInfoViewController>("Calibration", "CalibrationInfoViewController",
                                                                 &buildInfoScreen);
    ui::Storyboard::registerScene<CalibrationViewController>("Calibration", "CalibrationViewController",
                                                             &buildCalibrationScreen);
    ui::Storyboard::registerScene<CalibrationPageViewController>("Calibration", "CalibrationPageViewController",
                                                                 &buildCalibrationPager);
    ui::Storyboard::registerScene<CalibrationContentViewController>("Calibration", "CalibrationContentViewController",
                                                                    &buildCalibrationPage);
}

}  // namespace vantelo
