// The calibration screen as a person uses it, in virtual time: opened from the reference screen
// over another screen (as the settings open it), its four pages with the reference entry and the
// live reading, and the countdown with its evaluation, result and record upload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/av/CaptureDevice.h"
#include "platform/av/FrameSource.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/URLSession.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/LoopbackDatabase.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/calibration/CalibrationContentViewController.h"
#include "vantelo/calibration/CalibrationInfoViewController.h"
#include "vantelo/calibration/CalibrationPageViewController.h"
#include "vantelo/calibration/CalibrationReferenceViewController.h"
#include "vantelo/calibration/CalibrationStoryboard.h"
#include "vantelo/calibration/CalibrationViewController.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/MainViewController.h"
#include "vantelo/main/TooltipView.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/MeasurementType.h"
#include "vantelo/services/CalibrationHelper.h"
#include "vantelo/support/IlluminanceUnit.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

using Json = nlohmann::ordered_json;
using Direction = ui::PageViewController::NavigationDirection;
// Stands for a missing reading in the tables below, and in the evaluation table for a factor that
// must stay unchanged.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
// Shorthand for the localized text of a key.
std::string l(const std::string& key) { return foundation::localized(key); }

class CalibrationScreenTest : public ::testing::Test {
protected:
    CalibrationScreenTest() {
        installInterfaceExtensions();
        registerInterfaceFiles();
        registerCalibrationStoryboard();
        test::usePhoneScreen();
        // Lux is set in the settings, so every unit text expected below is lux unless a test picks
        // another unit.
        setIlluminanceUnit(IlluminanceUnit::LUX);
        root = std::make_shared<ui::ViewController>();
        window = test::showInKeyWindow(root);
        env.drain();
    }
    ~CalibrationScreenTest() override {
        // Besides closing whatever is open, teardown waits up to 10 s for the upload session to go
        // idle, so no request from one test runs into the next.
        if (root->presentedViewController()) root->dismiss(false);
        env.advanceBy(1);
        test::closeKeyWindow(window);
        calibration.reset();
        reference.reset();
        root.reset();
        foundation::URLSession::shared().waitUntilIdle(10);
        env.drain();
    }

    static void setIlluminanceUnit(IlluminanceUnit unit) {
        // The setting is stored as the unit's raw integer.
        foundation::UserDefaults::standard().setInteger(SettingsKey::illuminanceUnit, rawValue(unit));
    }
    // The engine's smoothed readings follow a steady unsmoothed illuminance from the next tick on.
    static void steadyLux(double lux) {
        // Clearing both filter arrays drops older samples that would otherwise be averaged into
        // the next smoothed value. lux and fc are set together, with fc as lux times
        // LUX_FC_FACTOR, so both unit paths read the same light.
        Core& core = Core::shared();
        core.luxFilterArray.clear();
        core.ppfdFilterArray.clear();
        core.calculatedLux = lux;
        core.lux = lux;
        core.fc = lux * Core::LUX_FC_FACTOR;
    }

    // The reference screen over the root, its information closed, then the calibration of `type`.
    void open(CalibrationType type = CalibrationType::METER) {
        reference = ui::Storyboard::named("Calibration")
                        ->instantiate<CalibrationReferenceViewController>("CalibrationReferenceViewController");
        root->present(reference, true);
        // A second of virtual time lets the presentation finish and the information screen appear
        // over the reference.
        env.advanceBy(1);
        // The information screen, closed by its "got it".
        auto info = std::dynamic_pointer_cast<CalibrationInfoViewController>(reference->presentedViewController());
        ASSERT_TRUE(info);
        ASSERT_TRUE(window->tap(*info->gotItButton));
        env.advanceBy(1);
        // The CHART calibration is opened from the light row, and every other type from the meter
        // row.
        ASSERT_TRUE(window->tap(type == CalibrationType::CHART ? *reference->lightCalibrationWorkflowView
                                                                : *reference->meterCalibrationWorkflowView));
        env.advanceBy(1);
        // Stays null if the tap presented something else, and the ASSERT then ends only this
        // helper.
        calibration = std::dynamic_pointer_cast<CalibrationViewController>(reference->presentedViewController());
        ASSERT_TRUE(calibration);
    }
    // The calibration screen holds its pager weakly, so this is null once the pager is gone.
    std::shared_ptr<CalibrationPageViewController> pager() const { return calibration->calibrationPageViewController.lock(); }
    std::shared_ptr<CalibrationContentViewController> page() const {
        const auto& pages = pager()->viewControllers();
        // The page on screen, or null when the pager shows none.
        return pages.empty() ? nullptr : std::dynamic_pointer_cast<CalibrationContentViewController>(pages.front());
    }
    void next() {
        ASSERT_TRUE(window->tap(*calibration->nextButton));
        // A drain is enough for a page change; no virtual time has to pass.
        env.drain();
    }
    // Page 2 with `reference` typed, then page 3.
    void toLastPage(const std::string& typed = "500") {
        // Characters are typed one at a time so that the field's per-keystroke rules and the
        // low-light check run as they would for a person. The typed value has to pass that check
        // for the last next to be enabled and for the index assertion to hold.
        next();
        next();
        ASSERT_EQ(pager()->currentIndex, 2);
        for (char c : typed) page()->inputTextField->type(std::string(1, c));
        next();
        ASSERT_EQ(pager()->currentIndex, 3);
    }
    bool swipe(Direction direction) {
        // Reports whether the pager actually moved; a refused swipe returns false.
        const bool moved = pager()->swipe(direction);
        env.drain();
        return moved;
    }
    std::shared_ptr<ui::AlertController> alert() const {
        return std::dynamic_pointer_cast<ui::AlertController>(calibration->presentedViewController());
    }
    std::string alertText() const {
        auto shown = alert();
        if (!shown) return {};
        // The title and message joined by "|", or empty when there is no alert. The countdown
        // tests look for a number between blank lines in the message.
        return shown->title().value_or("") + "|" + (shown->attributedMessage() ? shown->attributedMessage()->string() : "");
    }
    static int tooltips(const ui::View& container) {
        int count = 0;
        // Only direct children count, so a tooltip nested deeper is not seen.
        for (const auto& child : container.subviews()) count += std::dynamic_pointer_cast<TooltipView>(child) != nullptr;
        return count;
    }
    std::string text() const { return ui::textSnapshot(*window); }
    bool buttonEnabled() const {
        // Both conditions are checked, so a button that is enabled but not in its active colour
        // counts as disabled.
        return calibration->nextButton->isEnabled() &&
               calibration->nextButton->backgroundColor() == ui::Color::named("color-button");
    }

    test::TestEnvironment env;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<CalibrationReferenceViewController> reference;
    std::shared_ptr<CalibrationViewController> calibration;
};

// The pages ---------------------------------------------------------------------------------------

TEST_F(CalibrationScreenTest, TheRowsOpenTheCalibrationOfTheirTypeWithTheReferenceAsDelegates) {
    for (auto type : allCalibrationTypes) {
        open(type);
        EXPECT_EQ(calibration->calibrationType, type);
        // The delegates are weak, and the reference screen serves as both the dismiss and the
        // blackout delegate.
        EXPECT_EQ(calibration->dismissViewControllerDelegate.lock().get(), static_cast<DismissViewControllerDelegate*>(reference.get()));
        EXPECT_EQ(calibration->blackoutViewDelegate.lock().get(), static_cast<BlackoutViewDelegate*>(reference.get()));
        const auto shown = text();
        EXPECT_TRUE(contains(shown, "label headingLabel: " + l("calibration.flow.page1.heading"))) << shown;
        EXPECT_TRUE(contains(shown, "label subheadingLabel: " + l(type == CalibrationType::CHART
                                                                       ? "calibration.flow.light.page1.subheading"
                                                                       : "calibration.flow.meter.page1.subheading")))
            << shown;
        EXPECT_TRUE(contains(shown, "button nextButton: " + l("generic.next.button"))) << shown;
        // Dismissing from the root closes both screens, so the next type starts from a fresh
        // opening.
        root->dismiss(false);
        env.advanceBy(1);
    }
}

// The pages keep below the close button and above the page indicator, and the indicator and the
// button above the safe area's bottom, whichever safe area the screen's view has when it lays out:
// a home indicator's bottom as well as none, and the page shown is as tall as the room they leave.
TEST_F(CalibrationScreenTest, ThePagesAndTheIndicatorFollowAChangeOfTheirViewsSafeArea) {
    open();
    const ui::View& view = *calibration->view();
    // The pages live in the pager's superview, whose frame the layout sets.
    const ui::View& container = *pager()->view()->superview();
    for (const ui::EdgeInsets insets : {ui::EdgeInsets{20, 0, 0, 0}, ui::EdgeInsets{59, 0, 34, 0}, ui::EdgeInsets{47, 0, 21, 0}}) {
        window->setSafeAreaInsets(insets);
        env.drain();
        const ui::EdgeInsets safe = view.safeAreaInsets();
        // The bottom zone starts 120 points above the safe bottom. With a bottom inset of 34 it
        // starts 154 points above the view's bottom edge, with the page indicator 12 points into
        // it and the button 52.
        const double bottomZoneTop = view.bounds().maxY() - safe.bottom - 120;
        // The top follows only the part of the inset beyond 20: a top inset of 59 puts the pages
        // at 72 + 39 = 111, and an inset of 20 puts them at 72.
        EXPECT_EQ(container.frame().minY(), 72 + std::max(0.0, safe.top - 20)) << insets.top;
        EXPECT_DOUBLE_EQ(container.frame().maxY(), bottomZoneTop) << insets.bottom;
        // The page fills the room in between, so its height follows the container's.
        EXPECT_DOUBLE_EQ(page()->view()->frame().height(), container.bounds().height()) << insets.bottom;
        EXPECT_DOUBLE_EQ(calibration->pageControl->frame().minY(), bottomZoneTop + 12) << insets.bottom;
        EXPECT_DOUBLE_EQ(calibration->nextButton->frame().minY(), bottomZoneTop + 52) << insets.bottom;
    }
}

TEST_F(CalibrationScreenTest, EachPageShowsItsContentForTheType) {
    struct Case {
        CalibrationType type;
        int index;
        std::string heading, subheading, centre;  // no centre: the line is hidden
        std::string image = {};                   // the illustration of page 0, by resource name
    };
    const std::string calibrate = l("calibration.flow.calibrate.button");
    // Page 3's subheading names the Calibrate button, so it is formatted here with that button's
    // title. Page 0 also carries one image per type.
    const Case cases[] = {
        {CalibrationType::CHART, 0, "calibration.flow.page1.heading", l("calibration.flow.light.page1.subheading"), "",
         "calibration-lamp-output"},
        {CalibrationType::METER, 0, "calibration.flow.page1.heading", l("calibration.flow.meter.page1.subheading"), "",
         "calibration-meter"},
        {CalibrationType::CHART, 1, "calibration.flow.page2.heading", l("calibration.flow.page2.subheading"),
         "calibration.flow.page2.center.label"},
        {CalibrationType::METER, 2, "calibration.flow.page3.heading", l("calibration.flow.meter.page3.subheading"),
         "calibration.flow.meter.page3.center.label"},
        {CalibrationType::CHART, 2, "calibration.flow.page3.heading", l("calibration.flow.light.page3.subheading"),
         "calibration.flow.light.page3.center.label"},
        {CalibrationType::CHART, 3, "generic.calibration",
         foundation::formatString(l("calibration.flow.light.page4.subheading"), {calibrate}), "calibration.flow.page4.center.label"},
        {CalibrationType::METER, 3, "generic.calibration",
         foundation::formatString(l("calibration.flow.meter.page4.subheading"), {calibrate}), "calibration.flow.page4.center.label"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        open(c.type);
        // 600 lux is above the low-light limit, so next stays enabled past page 2, and page 2's
        // field shows that value.
        calibration->setReferenceValue(600);
        for (int i = 0; i < c.index; ++i) next();
        const auto shown = text();
        EXPECT_TRUE(contains(shown, "label headingLabel: " + l(c.heading))) << shown;
        EXPECT_TRUE(contains(shown, "label subheadingLabel: " + c.subheading)) << shown;
        if (c.centre.empty()) {
            EXPECT_TRUE(page()->centerLabel->isHidden());
        } else {
            EXPECT_TRUE(contains(shown, "label centerLabel: " + l(c.centre))) << shown;
        }
        if (!c.image.empty()) {
            const auto& image = page()->contentImageView->image();
            ASSERT_TRUE(image) << c.image << " is missing from the resources";
            EXPECT_EQ(image->name(), c.image);
        }
        // The light-source line appears only on page 1, the reference field with 600 only on page
        // 2, and the unit sublabel only on page 3.
        EXPECT_EQ(contains(shown, "lightSourceLabel"), c.index == 1) << shown;
        EXPECT_EQ(contains(shown, "field inputTextField: 600"), c.index == 2) << shown;
        EXPECT_EQ(contains(shown, "calibrationUnitSublabel: " + fullText(IlluminanceUnit::LUX)), c.index == 3) << shown;
        root->dismiss(false);
        env.advanceBy(1);
    }
}

TEST_F(CalibrationScreenTest, TheReferenceFieldStripsLeadingZerosAndTakesAtMostSixCharacters) {
    struct Case {
        std::string before, typed;
        bool accepted;
        std::string after;
    };
    // A leading zero is replaced ("0" + "5" gives "5", "0105" + "9" gives "1059"), a lone "0"
    // stays, and a seventh character is refused. "000000" + "1" is refused and leaves the field
    // empty.
    const Case cases[] = {
        {"0", "5", true, "5"},           {"0", "0", true, "0"},           {"0105", "9", true, "1059"},
        {"123456", "7", false, "123456"}, {"12345", "6", true, "123456"}, {"000000", "1", false, ""},
    };
    open();
    next();
    next();
    auto field = page()->inputTextField.get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before + " + " + c.typed);
        field->setText(c.before);
        // type returns whether the keystroke was accepted.
        EXPECT_EQ(field->type(c.typed), c.accepted);
        EXPECT_EQ(field->text().value_or(""), c.after);
    }
}

TEST_F(CalibrationScreenTest, AnEditIsReadAsAWholeDecimalNumberOrTheCurrentValueComesBack) {
    struct Case {
        double current;
        std::string text;
        double reference;
        std::optional<std::string> shown;  // none: the text stays as typed
    };
    // Plain whole numbers are taken, and so is "1e3", which gives 1000. A trailing point, a
    // leading space, letters, "inf", "nan", "1e300", an empty text and lone separators are
    // refused, and the field shows the current value "12" again.
    const Case cases[] = {
        {0, "105", 105, std::nullopt}, {12, "12.", 12, "12"},  {12, "", 12, "12"},      {12, " 5", 12, "12"},
        {12, "abc", 12, "12"},         {12, "13", 13, std::nullopt}, {12, "1e300", 12, "12"}, {12, "inf", 12, "12"},
        {12, "nan", 12, "12"},         {12, ".", 12, "12"},    {12, ",", 12, "12"},      {12, "1e3", 1000, std::nullopt},
        {12, "٫", 12, "12"},
    };
    open();
    next();
    next();
    auto content = page();
    auto field = content->inputTextField.get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The value set before each edit is what a refused edit must restore.
        calibration->setReferenceValue(c.current);
        const auto selections = ui::HapticRecorder::shared().count(ui::HapticKind::selection);
        field->setText(c.text);
        content->inputTextEdited(*field);
        EXPECT_EQ(calibration->referenceValue, c.reference);
        EXPECT_EQ(field->text().value_or(""), c.shown.value_or(c.text));
        // Every edit, taken or refused, gives exactly one selection haptic.
        EXPECT_EQ(ui::HapticRecorder::shared().count(ui::HapticKind::selection), selections + 1);
    }
}

TEST_F(CalibrationScreenTest, LowLightFollowsTheUnitsLimitAndShowsOneTooltip) {
    struct Case {
        CalibrationUnit unit;
        IlluminanceUnit settings;
        double reference;
        bool tooLow;
    };
    // The limits are inclusive: 500 lux and 50 fc count as too low, while 501 and 51 do not. PPFD
    // uses its own limit whatever the settings unit (10 is too low, 10.5 is not), and a zero or
    // negative reference never warns.
    const Case cases[] = {
        {CalibrationUnit::ILLUMINANCE, IlluminanceUnit::LUX, 500, true},
        {CalibrationUnit::ILLUMINANCE, IlluminanceUnit::LUX, 501, false},
        {CalibrationUnit::ILLUMINANCE, IlluminanceUnit::LUX, 0, false},
        {CalibrationUnit::ILLUMINANCE, IlluminanceUnit::FC, 50, true},
        {CalibrationUnit::ILLUMINANCE, IlluminanceUnit::FC, 51, false},
        {CalibrationUnit::PPFD, IlluminanceUnit::LUX, 10, true},
        {CalibrationUnit::PPFD, IlluminanceUnit::FC, 10.5, false},
        {CalibrationUnit::PPFD, IlluminanceUnit::LUX, -5, false},
    };
    open();
    next();
    next();
    auto content = page();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        setIlluminanceUnit(c.settings);
        // Any tooltip from the previous case is removed so that the count starts from zero.
        content->removeCalibrationWarningTooltip();
        calibration->setCalibrationUnit(c.unit);
        calibration->setReferenceValue(c.reference);
        // Evaluated at every keystroke: the tooltip is shown once all the same.
        content->evaluateLowLight();
        content->evaluateLowLight();
        EXPECT_EQ(calibration->isLightTooLow, c.tooLow);
        EXPECT_EQ(content->lowLightWarningButton->isHidden(), !c.tooLow);
        EXPECT_EQ(content->lowLightWarningLabel->isHidden(), !c.tooLow);
        EXPECT_EQ(tooltips(*content->referenceInputView), c.tooLow ? 1 : 0);
        // The tooltip adds one tap-outside recogniser beside the view's own, and repeating the
        // evaluation does not add another.
        EXPECT_EQ(content->view()->gestureRecognizers().size(), c.tooLow ? 2u : 1u) << "one tap-outside recogniser";
        // The button needs a positive reference that is not too low, so 0 or -5 disables it
        // without a warning.
        EXPECT_EQ(buttonEnabled(), c.reference > 0 && !c.tooLow);
        if (c.tooLow) {
            // The tooltip states the limit as a whole number with its unit: the PPFD unit, or the
            // short name of the settings unit.
            const std::string limit = CalibrationContentViewController::wholeNumberText(
                                          CalibrationContentViewController::lowLightLimit(c.unit)) +
                                      " " +
                                      (c.unit == CalibrationUnit::PPFD ? l("generic.ppfd.unit") : shortText(c.settings));
            EXPECT_TRUE(contains(text(), foundation::formatString(l("calibration.flow.page3.low_light.warning.tooltip"), {limit})))
                << text();
        }
    }
}

TEST_F(CalibrationScreenTest, OnAShortScreenTheLowLightLabelStaysHiddenAndTheTooltipGoesOnATapOutside) {
    // A screen 650 points tall, too short for the label.
    ui::Screen::main().setBounds({0, 0, 375, 650});
    window->setFrame(ui::Screen::main().bounds());
    open();
    next();
    next();
    auto content = page();
    // 20 lux is under the limit and triggers the warning.
    content->inputTextField->type("2");
    content->inputTextField->type("0");
    EXPECT_TRUE(content->lowLightWarningLabel->isHidden());
    EXPECT_FALSE(content->lowLightWarningButton->isHidden());
    ASSERT_EQ(tooltips(*content->referenceInputView), 1);
    // A tap on the warning button itself is the button's: it closes its tooltip.
    window->tap(*content->lowLightWarningButton);
    env.drain();
    EXPECT_EQ(tooltips(*content->referenceInputView), 0);
    window->tap(*content->lowLightWarningButton);
    env.drain();
    ASSERT_EQ(tooltips(*content->referenceInputView), 1);
    // A tap elsewhere removes it, and the recogniser with it.
    window->tap(*content->headingLabel);
    env.drain();
    EXPECT_EQ(tooltips(*content->referenceInputView), 0);
    // The recogniser goes with the tooltip, and the tooltip pointer is cleared.
    EXPECT_EQ(content->view()->gestureRecognizers().size(), 1u);
    EXPECT_FALSE(content->calibrationWarningTooltipView);
}

TEST_F(CalibrationScreenTest, EditingMovesThePageUpOnPhonesOnlyAndClosesTheTooltip) {
    for (auto idiom : {ui::UserInterfaceIdiom::phone, ui::UserInterfaceIdiom::pad}) {
        // The idiom is set on the shared device, so each round opens the screen afresh.
        ui::Device::current().setUserInterfaceIdiom(idiom);
        open();
        next();
        next();
        auto content = page();
        // 90 lux is too low, so a tooltip is on screen before editing starts.
        content->inputTextField->setText("90");
        content->inputTextEdited(*content->inputTextField);
        ASSERT_EQ(tooltips(*content->referenceInputView), 1);
        ASSERT_TRUE(window->tap(*content->inputTextField));
        EXPECT_TRUE(content->inputTextField->isEditing());
        // Starting to edit removes the tooltip.
        EXPECT_EQ(tooltips(*content->referenceInputView), 0);
        // On a phone the page scrolls up by KEYBOARD_SCROLL; on a pad it stays where it is.
        const double up = idiom == ui::UserInterfaceIdiom::phone ? CalibrationContentViewController::KEYBOARD_SCROLL : 0;
        EXPECT_EQ(content->scrollView->contentOffset().y, up);
        window->tap(*content->centerLabel);  // a tap on the page closes the keyboard
        env.drain();
        EXPECT_FALSE(content->inputTextField->isEditing());
        // Ending the edit scrolls back to the top.
        EXPECT_EQ(content->scrollView->contentOffset().y, 0);
        root->dismiss(false);
        env.advanceBy(1);
    }
}

TEST_F(CalibrationScreenTest, PageThreeIsReachedBySwipeOnlyWithAReferenceThatIsNotTooLow) {
    open();
    next();
    next();
    EXPECT_FALSE(buttonEnabled()) << "no reference yet";
    EXPECT_FALSE(swipe(Direction::forward));
    // Typing "1" then "0" gives 10 lux, too low to move on; two more zeros give 1000.
    page()->inputTextField->type("1");
    page()->inputTextField->type("0");
    EXPECT_FALSE(swipe(Direction::forward)) << "10 lux is too low";
    page()->inputTextField->type("0");
    page()->inputTextField->type("0");
    EXPECT_EQ(calibration->referenceValue, 1000);
    EXPECT_TRUE(buttonEnabled());
    EXPECT_TRUE(swipe(Direction::forward));
    EXPECT_EQ(pager()->currentIndex, 3);
    EXPECT_FALSE(swipe(Direction::forward)) << "nothing after the last page";
    EXPECT_TRUE(swipe(Direction::reverse));
    EXPECT_TRUE(swipe(Direction::reverse));
    EXPECT_TRUE(swipe(Direction::reverse));
    EXPECT_EQ(pager()->currentIndex, 0);
    EXPECT_FALSE(swipe(Direction::reverse)) << "nothing before the first page";
    // Page 0 asks for nothing, so the button is enabled there.
    EXPECT_TRUE(buttonEnabled());
}

TEST_F(CalibrationScreenTest, PageUpdatesHoldTheEngineBeforeTheLastPageAndRunItThere) {
    Core& core = Core::shared();
    std::vector<std::string> posted;
    std::vector<foundation::Observation> observing;
    for (const auto& name : coreUpdateNotificationNames) {
        // The name of each core update notification is recorded in posting order. The observations
        // stay alive in the vector until the test ends.
        observing.push_back(core.notifications.addObserver(name, [&posted](const foundation::Notification& n) {
            posted.push_back(n.name);
        }));
    }
    open();
    // Before the last page the engine is held and the idle timer keeps its normal setting.
    EXPECT_TRUE(core.onHold);
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
    toLastPage("600");
    EXPECT_FALSE(core.onHold);
    // On the last page the engine runs, the screen is kept on, the button becomes Calibrate and
    // the indicator shows page 3.
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    EXPECT_EQ(calibration->nextButton->title(ui::ControlState::normal), l("calibration.flow.calibrate.button"));
    EXPECT_EQ(calibration->pageControl->currentPage(), 3);
    ASSERT_GE(posted.size(), 3u);
    // The last three posts are the update notifications in their declared order.
    EXPECT_EQ(std::vector<std::string>(posted.end() - 3, posted.end()),
              std::vector<std::string>(coreUpdateNotificationNames.begin(), coreUpdateNotificationNames.end()));

    // Back to page 2 holds again; forward again releases and posts again.
    posted.clear();
    ASSERT_TRUE(swipe(Direction::reverse));
    EXPECT_TRUE(core.onHold);
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
    EXPECT_EQ(calibration->nextButton->title(ui::ControlState::normal), l("generic.next.button"));
    EXPECT_EQ(calibration->pageControl->currentPage(), 2);
    posted.clear();
    ASSERT_TRUE(swipe(Direction::forward));
    EXPECT_FALSE(core.onHold);
    // Moving forward again posts each update name once more, three posts in all.
    EXPECT_EQ(posted.size(), 3u);
}

TEST_F(CalibrationScreenTest, CalibrateNeedsAReadingAboveOneAndADiffuser) {
    struct Case {
        double reference, reading;
        std::optional<bool> diffused;
        bool detection;
        bool enabled;
    };
    // A reading of exactly 1.0 is not enough, but 1.01 is. An unknown or false diffuser state, a
    // zero reference or a NaN reading keeps the button disabled.
    const Case cases[] = {
        {100, 1.0, true, true, false},   {100, 1.01, true, true, true},         {100, 50, std::nullopt, true, false},
        {100, 50, false, true, false},   {0, 50, true, true, false},            {100, kNaN, true, true, false},
        // Detection switched off: it never decides, and the camera counts as covered.
        {100, 50, std::nullopt, false, true},
    };
    open();
    toLastPage("600");
    Core& core = Core::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading);
        core.isDiffused = c.diffused;
        core.setDiffuserDetectionEnabled(c.detection);
        calibration->referenceValue = c.reference;
        // The handler is fed the reading directly, so no virtual time passes.
        calibration->currentMeasurementUpdated(c.reading);
        EXPECT_EQ(buttonEnabled(), c.enabled);
    }
}

TEST_F(CalibrationScreenTest, TheLiveReadingShowsTheUncalibratedValueAndOneDiffuserTooltipWhileUndiffused) {
    Core& core = Core::shared();
    // A user factor of 2 is switched on, yet the live label must show the reading without it: 1200
    // / 2 = 600.
    core.setUserCalibrationFactor(2.0);
    core.setUserCalibrationEnabled(true);
    core.isDiffused = false;
    open();
    toLastPage("600");
    auto content = page();
    steadyLux(1200);
    // One 25 fps tick of 0.04 s puts the steady 1200 lux into the smoothed reading.
    env.advanceBy(0.04);
    // Posting the update twice must still lead to a single tooltip.
    core.notifications.post(NotificationName::coreUpdated25Fps, 0);
    core.notifications.post(NotificationName::coreUpdated25Fps, 0);
    EXPECT_EQ(content->currentMeasurementLabel->text(), "600") << "the user factor divided out";
    EXPECT_FALSE(content->diffuserWarningButton->isHidden());
    EXPECT_FALSE(content->diffuserLabel->isHidden());
    EXPECT_FALSE(buttonEnabled());
    // The tooltip appears only once the queue is drained.
    env.drain();
    EXPECT_EQ(tooltips(*content->peakMeasurementView), 1);
    env.advanceBy(0.2);
    EXPECT_EQ(tooltips(*content->peakMeasurementView), 1) << "never a second one";
    EXPECT_TRUE(contains(text(), l("ios.calibration.flow.page4.diffuser.warning.tooltip"))) << text();

    core.isDiffused = true;
    // One more tick with the diffuser in place hides the warning and its tooltip and enables
    // Calibrate.
    env.advanceBy(0.04);
    EXPECT_TRUE(content->diffuserWarningButton->isHidden());
    EXPECT_TRUE(content->diffuserLabel->isHidden());
    EXPECT_EQ(tooltips(*content->peakMeasurementView), 0);
    EXPECT_TRUE(buttonEnabled());

    // A page that has gone hears nothing more.
    ASSERT_TRUE(swipe(Direction::reverse));
    // A marker text: if the page were still listening, the next update would overwrite it.
    content->currentMeasurementLabel->setText("gone");
    core.notifications.post(NotificationName::coreUpdated25Fps, 0);
    EXPECT_EQ(content->currentMeasurementLabel->text(), "gone");
}

TEST_F(CalibrationScreenTest, TheUnitSwitchChoosesPpfdAndTheLastPageNamesIt) {
    open();
    next();
    next();
    auto content = page();
    // The first segment is named after the settings unit, which is lux here.
    EXPECT_EQ(content->calibrationUnitSwitch->titleForSegment(0), shortText(IlluminanceUnit::LUX));
    EXPECT_EQ(content->calibrationUnitSwitch->selectedSegmentIndex(), 0);
    content->calibrationUnitSwitch->selectSegment(1);
    EXPECT_EQ(calibration->calibrationUnit, CalibrationUnit::PPFD);
    // 50 PPFD is above the PPFD limit, so next moves on.
    content->inputTextField->type("5");
    content->inputTextField->type("0");
    next();
    ASSERT_EQ(pager()->currentIndex, 3);
    // The last page's switch and labels follow the chosen unit.
    EXPECT_EQ(page()->calibrationUnitSwitch->selectedSegmentIndex(), 1);
    EXPECT_EQ(page()->calibrationUnitLabel->text(), localizedName(CalibrationUnit::PPFD));
    EXPECT_EQ(page()->calibrationUnitSublabel->text(), l("generic.ppfd.unit"));
}

// The run -----------------------------------------------------------------------------------------

class CalibrationRunTest : public CalibrationScreenTest {
protected:
    // Lets every upload finish and runs the completions waiting on the session's queue.
    void finishUploads() {
        // Fails if the session does not go idle within 10 s; the drain then runs the completions.
        ASSERT_TRUE(foundation::URLSession::shared().waitUntilIdle(10));
        env.drain();
    }
    // On the last page, the next button is the Calibrate button.
    void calibrate() {
        ASSERT_TRUE(window->tap(*calibration->nextButton));
        env.drain();
    }
    // A steady uncalibrated `lux` through the diffuser, `typed` as the reference, and Calibrate.
    void startCountdown(double lux, const std::string& typed) {
        // The diffuser and the light are set before opening, so the last page enables Calibrate at
        // once.
        Core::shared().isDiffused = true;
        steadyLux(lux);
        open();
        toLastPage(typed);
        calibrate();
    }

    // Uploads go to this loopback database, and its requests and stored records are what the run
    // tests check.
    test::LoopbackDatabase database;
    // Points the uploads at the loopback database's root.
    test::ScopedEnvironmentVariable root_{"VANTELO_DATABASE_DEVICE_DATA_ROOT", database.root()};
    // The record's appVersion member comes from this variable.
    test::ScopedEnvironmentVariable version{"VANTELO_APP_VERSION", "2.3.1X"};
};

TEST_F(CalibrationRunTest, TheCountdownCountsTenSecondsSamplesAtNineAndAHalfAndFlashesAtTen) {
    Core& core = Core::shared();
    startCountdown(300, "600");
    // Every later time is measured from the tap.
    const double start = env.now();
    EXPECT_FALSE(core.onHold) << "the countdown's alert leaves the screen on";
    // The reference darkens and the countdown overlay shows at once.
    EXPECT_EQ(reference->blackoutViewOverlay->alpha(), 1);
    EXPECT_EQ(calibration->countdownOverlay->alpha(), 1);
    env.advanceBy(0.2);
    ASSERT_TRUE(alert());
    // "10" from the tap, then one number less at each whole second.
    for (int s = 10; s >= 2; --s) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(contains(alertText(), "\n" + std::to_string(s) + "\n\n")) << alertText();
        // Moves to 0.01 s before the next whole second. For s = 10 that is start + 0.99, where
        // "10" must still show; the following 0.01 s brings "9".
        env.advanceBy(start + (10 - s) + 1 - env.now() - 0.01);
        EXPECT_TRUE(contains(alertText(), "\n" + std::to_string(s) + "\n\n")) << alertText();
        env.advanceBy(0.01);
    }
    EXPECT_TRUE(contains(alertText(), "\n1\n\n")) << alertText();
    // Nothing has been sampled yet at 9 s.
    EXPECT_TRUE(std::isnan(calibration->uncalibratedMeasurementValue));
    // The light changes to 450 at 9.4 s, so only a sample taken at 9.5 s or later sees it.
    env.advanceBy(start + 9.4 - env.now());
    steadyLux(450);
    env.advanceBy(0.09);
    EXPECT_TRUE(std::isnan(calibration->uncalibratedMeasurementValue)) << "not before 9.5 s";
    // At 9.5 s the sample is taken, and it is 450.
    env.advanceBy(0.01);
    const double sampled = calibration->uncalibratedMeasurementValue;
    EXPECT_EQ(sampled, 450);
    steadyLux(300);
    // A later change of light does not alter the sample.
    env.advanceBy(0.1);
    EXPECT_EQ(calibration->uncalibratedMeasurementValue, sampled);
    // At 9.999 s there is no flash yet; at 10 s the flash is full, "0" shows and the timer has
    // stopped.
    env.advanceBy(start + 10.0 - env.now() - 0.001);
    EXPECT_EQ(calibration->flashOverlay->alpha(), 0);
    env.advanceBy(0.001);
    EXPECT_EQ(calibration->flashOverlay->alpha(), 1);
    EXPECT_TRUE(contains(alertText(), "\n0\n\n")) << alertText();
    EXPECT_FALSE(calibration->countdownTimer->isValid());
    EXPECT_NE(core.userCalibrationFactor(), 600 / sampled) << "evaluated only when the flash has come";
    // Evaluation comes 0.05 s after the flash: 600 / 450 ≈ 1.333 becomes the factor, and the
    // success title shows.
    env.advanceBy(0.05);
    EXPECT_DOUBLE_EQ(core.userCalibrationFactor(), 600 / sampled);
    EXPECT_TRUE(contains(alertText(), l("calibration.flow.overlay.success.title") + "|\n✅\n\n")) << alertText();
    env.advanceBy(0.25);
    // The flash has faded by 10.3 s.
    EXPECT_EQ(calibration->flashOverlay->alpha(), 0);
    finishUploads();
}

TEST_F(CalibrationRunTest, EvaluationShowsTheResultAndStoresAndUploadsOnlyWhatWasApplied) {
    struct Case {
        double measured, reference;
        std::string title, bigLine;
        double factor;  // NaN: unchanged
    };
    const std::string notPossible = l("calibration.flow.overlay.not_possible.title");
    const std::string success = l("calibration.flow.overlay.success.title");
    // With 100 measured, references of 200 and 299 give factors of 2 and 2.99 and succeed. 1000 (a
    // factor of 10) and 30 (0.3) are out of range and get a warning. A missing reading or a zero
    // reference gets a cross.
    const Case cases[] = {
        {100, 200, success, "✅", 2.0},         {100, 1000, notPossible, "⚠️", kNaN}, {100, 30, notPossible, "⚠️", kNaN},
        {100, 299, success, "✅", 2.99},        {kNaN, 200, notPossible, "❌", kNaN}, {100, 0, notPossible, "❌", kNaN},
    };
    Core& core = Core::shared();
    core.isDiffused = true;
    std::size_t uploads = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        // Each case starts from factor 1 with user calibration off, so an unchanged result can be
        // recognised.
        core.setUserCalibrationFactor(1.0);
        core.setUserCalibrationEnabled(false);
        open();
        toLastPage("600");
        steadyLux(c.measured);
        // Set directly, after the pages, to reach references that the low-light check would
        // refuse.
        calibration->referenceValue = c.reference;
        calibration->nextButtonTapped(*calibration->nextButton);
        // 10.1 s covers the countdown, the flash and the evaluation.
        env.advanceBy(10.1);
        EXPECT_TRUE(contains(alertText(), c.title + "|\n" + c.bigLine + "\n\n")) << alertText();
        if (std::isnan(c.factor)) {
            EXPECT_EQ(core.userCalibrationFactor(), 1.0);
            EXPECT_FALSE(core.isUserCalibrationEnabled());
        } else {
            EXPECT_DOUBLE_EQ(core.userCalibrationFactor(), c.factor);
            EXPECT_TRUE(core.isUserCalibrationEnabled());
            ++uploads;
        }
        if (c.reference == 1000) {
            // The out-of-range text names the measured value and the reference, each with the lux
            // short name.
            const auto expected = foundation::formatString(l("calibration.flow.overlay.out_of_range.description"),
                                                           {"100 " + shortText(IlluminanceUnit::LUX), "1000 " + shortText(IlluminanceUnit::LUX)});
            EXPECT_TRUE(contains(alertText(), expected)) << alertText();
        }
        finishUploads();
        // The request count is cumulative over the cases and grows only when a factor was applied.
        EXPECT_EQ(database.requests().size(), uploads);
        root->dismiss(false);
        env.advanceBy(1);
    }
}

TEST_F(CalibrationRunTest, TheRecordHasItsNineMembersAndTheSettingsIlluminanceUnit) {
    setIlluminanceUnit(IlluminanceUnit::FC);
    Core::shared().setActiveLightSource(Core::shared().activeLightSource());
    open(CalibrationType::CHART);
    // Set directly: a PPFD calibration unit while the settings unit is fc.
    calibration->calibrationUnit = CalibrationUnit::PPFD;
    calibration->referenceValue = 800;
    calibration->uncalibratedMeasurementValue = 400;
    Core::shared().setUserCalibrationFactor(2.0);
    const Json record = calibration->calibrationRecord();
    ASSERT_EQ(record.size(), 9u) << record.dump();
    EXPECT_EQ(record["deviceModel"], CalibrationInfoViewController::deviceName());
    EXPECT_EQ(record["calibrationMethod"], "CHART");
    EXPECT_EQ(record["referenceValue"], 800.0);
    EXPECT_EQ(record["measuredValue"], 400.0);
    EXPECT_EQ(record["calibrationUnit"], "PPFD");
    // The illuminance unit comes from the settings, not from the calibration unit.
    EXPECT_EQ(record["selectedIlluminanceUnit"], shortText(IlluminanceUnit::FC));
    EXPECT_EQ(record["selectedLightSource"], Core::shared().activeLightSource().key);
    // The factor recorded is the one the engine holds when the record is built.
    EXPECT_EQ(record["newCalibrationFactor"], 2.0);
    EXPECT_EQ(record["appVersion"], "2.3.1X");
    for (const char* number : {"referenceValue", "measuredValue", "newCalibrationFactor"}) {
        // These values must be JSON numbers, not strings.
        EXPECT_TRUE(record[number].is_number()) << number;
    }
}

TEST_F(CalibrationRunTest, CancellingStopsTheCountdownAtOnceAndCalibrateStartsAfresh) {
    Core& core = Core::shared();
    startCountdown(300, "600");
    // Cancelling 4 s into the countdown.
    env.advanceBy(4.0);
    ASSERT_TRUE(alert());
    ASSERT_TRUE(alert()->tapAction(l("generic.cancel.button")));
    EXPECT_FALSE(calibration->countdownTimer->isValid()) << "at once, not after the fade";
    // After 0.1 s the overlays have faded.
    env.advanceBy(0.1);
    EXPECT_EQ(reference->blackoutViewOverlay->alpha(), 0);
    EXPECT_EQ(calibration->countdownOverlay->alpha(), 0);
    // Running past the 10 s mark shows that the cancelled countdown sampled nothing and flashed
    // nothing.
    env.advanceBy(7);
    EXPECT_TRUE(std::isnan(calibration->uncalibratedMeasurementValue));
    EXPECT_EQ(calibration->flashOverlay->alpha(), 0);
    EXPECT_FALSE(alert());
    EXPECT_EQ(core.userCalibrationFactor(), 1.0);
    EXPECT_FALSE(core.onHold) << "back on page 3 with the camera running";

    calibrate();
    env.advanceBy(0.2);
    // A new Calibrate starts again from 10.
    EXPECT_TRUE(contains(alertText(), "\n10\n\n")) << alertText();
    env.advanceBy(10);
    // The full run then applies 600 / 300 = 2, and exactly one upload follows.
    EXPECT_DOUBLE_EQ(core.userCalibrationFactor(), 2.0);
    finishUploads();
    EXPECT_EQ(database.requests().size(), 1u);
}

TEST_F(CalibrationRunTest, ACancelDuringTheFlashEvaluatesNothing) {
    Core& core = Core::shared();
    startCountdown(300, "600");
    // At 10.02 s the flash has started, but the evaluation, 0.05 s after the flash, has not.
    env.advanceBy(10.02);
    ASSERT_EQ(calibration->flashOverlay->alpha(), 1) << "the flash is under way";
    ASSERT_TRUE(alert());
    ASSERT_TRUE(alert()->tapAction(l("generic.cancel.button")));
    env.advanceBy(1);
    EXPECT_FALSE(alert());
    EXPECT_EQ(core.userCalibrationFactor(), 1.0);
    EXPECT_FALSE(core.isUserCalibrationEnabled());
    finishUploads();
    // With nothing evaluated, there is no upload.
    EXPECT_TRUE(database.requests().empty());
}

TEST_F(CalibrationRunTest, TryAgainReturnsToTheLastPageAndDoneClosesBothScreens) {
    Core& core = Core::shared();
    core.isDiffused = true;
    steadyLux(100);
    open();
    // 1000 against 100 lux asks for a factor of 10, which is out of range, so the result offers
    // Try again.
    toLastPage("1000");
    calibrate();
    env.advanceBy(10.1);
    ASSERT_TRUE(alert());
    ASSERT_TRUE(alert()->tapAction(l("generic.try_again.button")));
    env.advanceBy(1);
    EXPECT_FALSE(alert());
    EXPECT_EQ(pager()->currentIndex, 3);
    // Back on page 3, with the engine running and the reference lightened.
    EXPECT_FALSE(core.onHold);
    EXPECT_EQ(reference->blackoutViewOverlay->alpha(), 0);

    page()->view();  // the page is on screen: the reference entry is on page 2
    // 150 against 100 lux gives 1.5, a success.
    calibration->referenceValue = 150;
    calibrate();
    env.advanceBy(10.1);
    ASSERT_TRUE(contains(alertText(), l("calibration.flow.overlay.success.title"))) << alertText();
    const auto medium = ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium);
    ASSERT_TRUE(alert()->tapAction(l("generic.done.button")));
    // Done gives exactly one medium impact.
    EXPECT_EQ(ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium), medium + 1);
    env.advanceBy(1);
    // Both screens close.
    EXPECT_FALSE(root->presentedViewController()) << text();
    EXPECT_EQ(reference->blackoutViewOverlay->alpha(), 0);
    EXPECT_TRUE(core.onHold) << "closing holds the engine";
    finishUploads();
}

TEST_F(CalibrationRunTest, ClosingTheScreenDuringTheCountdownLeavesNothingRunning) {
    startCountdown(300, "600");
    env.advanceBy(3);
    // Dismissing the reference 3 s into the countdown.
    reference->dismiss(false);
    env.advanceBy(8);
    // Past the 10 s mark the timer is stopped, no factor was applied and the engine is held again.
    EXPECT_FALSE(calibration->countdownTimer->isValid());
    EXPECT_EQ(Core::shared().userCalibrationFactor(), 1.0);
    EXPECT_TRUE(Core::shared().onHold);
}

// The device reads about 500 lux uncalibrated; the reference meter reads 600 (a reference of 500
// lux itself is too low to calibrate against, see the low-light table).
TEST_F(CalibrationRunTest, AWholeCalibrationFromTheMainScreenEndsAppliedStoredUploadedAndShown) {
    auto& defaults = foundation::UserDefaults::standard();
    // Terms accepted, walkthrough seen and illuminance as the measured property, so the main
    // screen goes straight to measuring illuminance.
    defaults.setBool(SettingsKey::hasAcceptedTerms, true);
    defaults.setBool(SettingsKey::hasViewedWalkthrough, true);
    defaults.setInteger(SettingsKey::currentPropertyIndex, rawValue(MeasurementType::ILLUMINANCE));
    // The camera through the diffuser on a steady scene; detection is off, so the engine never
    // decides and the camera counts as covered.
    av::CaptureDevice::frontCamera()->setFrameSource(av::FrameSource::still(
        cv::Mat(480, 640, CV_8UC1, cv::Scalar(120)), av::FrameValues::make(2.2f, 0.0283, 100, 0, {1.5f, 1.0f, 2.0f})));
    Core::shared().setDiffuserDetectionEnabled(false);
    auto main = ui::Storyboard::named("Main")->instantiate<MainViewController>("MainViewController");
    window->setRootViewController(main);
    root = main;
    // The camera starts on a queue of its own; frames then come in virtual time.
    env.advanceBy(0.2);
    env.drain();
    env.advanceBy(2);
    // Two seconds of frames settle the uncalibrated reading near 500 lux.
    const double uncalibrated = Core::shared().lux;
    ASSERT_NEAR(uncalibrated, 500, 5);

    open();
    toLastPage("600");
    // The last page shows the uncalibrated reading as a whole number.
    EXPECT_TRUE(contains(text(), "label currentMeasurementLabel: " +
                                     CalibrationContentViewController::wholeNumberText(uncalibrated)))
        << text();
    ASSERT_TRUE(buttonEnabled());
    calibrate();
    env.advanceBy(10.1);
    ASSERT_TRUE(contains(alertText(), l("calibration.flow.overlay.success.title"))) << alertText();
    // The factor is 600 over the reading, about 600 / 500 = 1.2.
    EXPECT_DOUBLE_EQ(Core::shared().userCalibrationFactor(), 600 / uncalibrated);
    EXPECT_TRUE(Core::shared().isUserCalibrationEnabled());
    // The last calibration value is stored as text: the reference followed by the lux short name.
    EXPECT_EQ(defaults.string(SettingsKey::lastCalibrationValue), "600 " + shortText(IlluminanceUnit::LUX));

    ASSERT_TRUE(alert()->tapAction(l("generic.done.button")));
    env.advanceBy(2);
    // Done closes both screens, back to the main one.
    EXPECT_FALSE(main->presentedViewController()) << text();

    finishUploads();
    ASSERT_EQ(database.requests().size(), 1u);
    const auto stored = database.stored();
    ASSERT_EQ(stored.size(), 1u);
    // The record is stored under a path containing the calibration-data segment for this platform.
    EXPECT_TRUE(contains(stored.begin()->first, "/calibration-data/ios/")) << stored.begin()->first;
    const Json& record = stored.begin()->second;
    EXPECT_EQ(record["referenceValue"], 600.0);
    // measuredValue holds the uncalibrated reading, not the calibrated one.
    EXPECT_EQ(record["measuredValue"], uncalibrated);
    EXPECT_EQ(record["calibrationMethod"], "METER");
    EXPECT_DOUBLE_EQ(record["newCalibrationFactor"].get<double>(), 600 / uncalibrated);

    // Back on the main screen (the settings, which opened the reference, resume measuring as they
    // close), the readings are the calibrated ones.
    EXPECT_TRUE(Core::shared().onHold);
    // Nothing here plays the settings' part, so the hold is released by hand.
    Core::shared().setHold(false);
    env.drain();
    env.advanceBy(2);
    // With the factor applied, the same scene reads 600 lux, and the label shows "600".
    EXPECT_NEAR(Core::shared().lux, 600, 1e-6);
    EXPECT_TRUE(contains(text(), "label measurementValueLabel: 600\n")) << text();
}

}  // namespace
}  // namespace vantelo
