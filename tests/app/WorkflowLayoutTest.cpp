// The settings and every workflow they and the main screen's notices open (calibration, diffuser
// selection and help, detection, accessory placement, language, developer screen, guides), on
// the models and languages of LayoutJourney.h, checked at each stop as ScreenLayoutTest
// checks the main screen.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/app/LayoutJourney.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/measure/CameraPosition.h"
#include "vantelo/measure/Core.h"
#include "vantelo/support/SettingsKeys.h"

namespace app::layout {
namespace {

class WorkflowLayoutTest : public ::testing::TestWithParam<Configuration> {
protected:
    vantelo::test::TestEnvironment env;
};

// The view called `name` of the shown screens (of the screen in front with `front`), if any.
std::shared_ptr<ui::View> shownView(const std::string& name, bool front = false) {
    return namedIn(front ? frontScreen() : ui::Application::shared().keyWindow(), name);
}

// Whether `name` lies below the safe area, where a person swipes up to bring it in.
bool belowSight(const std::string& name) {
    auto view = shownView(name);
    auto window = ui::Application::shared().keyWindow();
    if (!view || !window) return false;
    return view->frameInWindow().maxY() > window->bounds().height() - window->safeAreaInsets().bottom;
}

// Swipes up, as a person does on a phone too short to show `name`, until it is in sight; each
// screen on the way is checked as `stop`.
void scrollTo(LayoutJourney& journey, const std::string& stop, const std::string& name) {
    for (int swipes = 0; swipes < 4 && belowSight(name); ++swipes) journey.visit(stop, {"swipe up", "wait 1"});
    EXPECT_FALSE(belowSight(name)) << name << " out of reach at " << stop;
}

TEST_P(WorkflowLayoutTest, TheAccessoryPromotionAndTheDiffuserHelp) {
    LayoutJourney journey(env, GetParam(), returningUser(3, 5));
    journey.check("the accessory promotion");
    journey.visit("the get-a-diffuser screen", {"tap actionButton", "wait 1"});
    scrollTo(journey, "the get-a-diffuser screen's lower part", "paperButton");
    journey.visit("the diffuser instructions", {"tap paperButton", "wait 1"});
    journey.visit("the instructions' second page", {"tap nextButton", "wait 1"});
    journey.visit("the instructions' third page", {"tap nextButton", "wait 1"});
    journey.visit("the instructions' last page", {"tap nextButton", "wait 1"});
}

TEST_P(WorkflowLayoutTest, TheSettingsAndTheAccessoryPlacement) {
    LayoutJourney journey(env, GetParam(), returningUser(3), {"automated-screenshots"});
    journey.visit("the settings", {"tap settingsButton", "wait 1"});
    journey.visit("the settings' lower part", {"swipe up", "wait 1"});
    journey.visit("the settings' upper part", {"swipe down", "wait 1"});
    journey.visit("the diffuser selection", {"tap diffuserTypeLabel", "wait 1"});
    journey.visit("the accessory's placement", {"tap seldrakeDiffuserButton", "wait 1", tapText("settings.accessory_placement_help.workflow"), "wait 1"});
    // Where the camera's place is known, Adjust asks first; elsewhere it is the only button.
    if (vantelo::CameraPosition::defaultFrontCameraPosition()) {
        journey.visit("the camera position", {"tap secondaryButton", "wait 1"});
        journey.visit("the crosshairs", {tapText("place_accessory.adjust_crosshairs.button"), "wait 1"});
    } else {
        journey.visit("the crosshairs", {"tap primaryButton", "wait 1"});
    }
    journey.visit("the camera position again", {"tap doneButton", "wait 1"});
    journey.visit("the settings again", {"tap primaryButton", "wait 1"});
}

// The settings' row by its name: in Chinese its text is also the heading above it.
const std::string kOpenCalibration = "tap calibrateWorkflowView";

// Against a reference meter, from the settings to the result, the reference checked while it is
// typed (the page scrolls up for the keyboard) and the last page's button tapped by its name, as
// its title is the heading's in some languages.
TEST_P(WorkflowLayoutTest, TheCalibration) {
    LayoutJourney journey(env, GetParam(), returningUser(3), {"automated-screenshots"});
    journey.visit("the calibration's information", {"tap settingsButton", "wait 1", kOpenCalibration, "wait 1"});
    journey.visit("the calibration's kinds", {"tap gotItButton", "wait 1"});
    journey.visit("the developer setting", {"tap calibrationReferenceLabel 7", "wait 1"});
    journey.visit("the calibration's first page", {"tap meterCalibrationWorkflowView", "wait 1"});
    journey.visit("the calibration's second page", {"tap nextButton", "wait 1"});
    journey.visit("the calibration's reference page", {"tap nextButton", "wait 1"});
    journey.visit("the reference being typed", {"tap inputTextField", "type 40000", "wait 1"});
    journey.visit("the calibration's last page", {"tap nextButton", "wait 1"});
    journey.visit("the calibration's result", {"tap nextButton", "wait 11"});
    journey.visit("the settings after the calibration", {tapText("generic.done.button"), "wait 1"});
}

// Against the output the lamp's maker specifies: the pages whose texts differ from the meter's.
TEST_P(WorkflowLayoutTest, TheCalibrationAgainstTheLampsOutput) {
    LayoutJourney journey(env, GetParam(), returningUser(3), {"automated-screenshots"});
    journey.perform("the calibration's kinds", {"tap settingsButton", "wait 1", kOpenCalibration, "wait 1", "tap gotItButton", "wait 1"});
    journey.visit("the lamp's first page", {"tap lightCalibrationWorkflowView", "wait 1"});
    journey.visit("the lamp's reference page", {"tap nextButton", "wait 1", "tap nextButton", "wait 1"});
    journey.visit("the lamp's output being typed", {"tap inputTextField", "type 40000", "wait 1"});
    journey.visit("the lamp's last page", {"tap nextButton", "wait 1"});
}

// Screenshot mode switches the developer setting off at start, so this journey runs without it,
// with the setting stored as a developer left it and a lux meter in range.
TEST_P(WorkflowLayoutTest, TheDeveloperScreen) {
    auto developer = [](foundation::UserDefaults& defaults) {
        returningUser(3)(defaults);
        defaults.setBool(std::string(vantelo::SettingsKey::developerMode), true);
    };
    LayoutJourney journey(env, GetParam(), developer, {"--lux-meter-sim", "1200"});
    journey.visit("the developer screen", {"tap developerButton", "wait 1"});
    journey.visit("the developer screen on hold", {"tap holdButton", "wait 1"});
    journey.visit("the developer screen measuring again", {"tap holdButton", "wait 1"});
    journey.visit("the developer screen with the lux meter", {"tap hiokiButton", "wait 3"});
    journey.visit("the statistics emptied", {"tap advancedReadingsView", "wait 1"});
    journey.visit("the Connect ID entry", {"tap connectButton", "wait 1"});
    journey.visit("the developer screen after the entry", {"tap Cancel", "wait 1"});
    journey.visit("the main screen after the developer screen", {"tap dismissButton", "wait 1"});
}

TEST_P(WorkflowLayoutTest, TheDetectionSwitchedOffAndTheDiffuserRequired) {
    LayoutJourney journey(env, GetParam(), returningUser(3));
    journey.visit("the settings", {"tap settingsButton", "wait 1"});
    scrollTo(journey, "the settings' lower part", "diffuserDetectionSwitch");
    journey.visit("the detection's confirmation", {"tap diffuserDetectionSwitch", "wait 2"});
    journey.visit("the diffuser required", {tapText("generic.learn_more.button"), "wait 1"});
    // On a 4-inch phone the button's lower half lies below the screen, and a finger aimed at its
    // middle would touch nothing.
    scrollTo(journey, "the diffuser required's lower part", "getDiffuserButton");
    journey.visit("the get-a-diffuser screen", {"tap getDiffuserButton", "wait 1"});
    scrollTo(journey, "the get-a-diffuser screen's lower part", "paperButton");
    journey.visit("the diffuser instructions", {"tap paperButton", "wait 1"});
}

TEST_P(WorkflowLayoutTest, TheLanguagePickerAndTheGuides) {
    LayoutJourney journey(env, GetParam(), returningUser(3), {"automated-screenshots"});
    journey.visit("the language picker", {"tap settingsButton", "wait 1", tapText("generic.language"), "wait 1"});
    journey.visit("the guide view", {"tap closeButton", "wait 1", "tap closeButton", "wait 1", "tap infoButton", "wait 6"});
}

// On the 4-inch phone, the paper card of the get-a-diffuser screen lies below the screen: a swipe
// up brings its button ("Make one of paper") into reach.
TEST(WorkflowOnTheSmallestPhone, ASwipeUpReachesMakeOneOfPaper) {
    vantelo::test::TestEnvironment env;
    LayoutJourney journey(env, {"iPhone SE", "en"}, returningUser(3, 5));
    journey.visit("the get-a-diffuser screen", {"tap actionButton", "wait 1", "swipe up", "wait 1"});
    EXPECT_NE(journey.screenText().find("[GetDiffuserViewController"), std::string::npos) << journey.screenText();
    EXPECT_FALSE(belowSight("paperButton")) << journey.screenText();
}

bool overlap(const ui::Rect& a, const ui::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// From the main screen to the detection's confirmation: the settings, the detection switch
// (brought into sight) tapped off.
void openDetectionConfirmation(LayoutJourney& journey) {
    journey.perform("the settings", {"tap settingsButton", "wait 1"});
    scrollTo(journey, "the settings", "diffuserDetectionSwitch");
    journey.perform("the settings", {"tap diffuserDetectionSwitch", "wait 2"});
}

// On the 4-inch phone, the detection's confirmation: its warning lies clear of "Switch detection
// off", no text is written over that button (the layout check), and a finger reaches it and
// (confirmed) switches the detection off.
TEST(WorkflowOnTheSmallestPhone, SwitchDetectionOffIsClearOfTheWarningAndTaken) {
    vantelo::test::TestEnvironment env;
    LayoutJourney journey(env, {"iPhone SE", "en"}, returningUser(3));
    openDetectionConfirmation(journey);
    auto warning = shownView("warningView", true);
    auto disable = shownView("disableDetectionButton", true);
    ASSERT_TRUE(warning && disable) << journey.screenText();
    EXPECT_FALSE(overlap(warning->frameInWindow(), disable->frameInWindow())) << journey.screenText();
    journey.check("the detection's confirmation");
    ASSERT_TRUE(vantelo::Core::shared().isDiffuserDetectionEnabled());
    const std::string switchOff = tapText("diffuser_detection.disable.button");
    journey.perform("the detection's confirmation", {switchOff, "wait 1", switchOff, "wait 2"});
    EXPECT_FALSE(vantelo::Core::shared().isDiffuserDetectionEnabled()) << journey.screenText();
}

// On the 4-inch phone, the diffuser required: each of its buttons, brought into sight, has no
// paragraph written over it (the layout check) and opens its screen where a finger taps it.
TEST(WorkflowOnTheSmallestPhone, TheDiffuserRequiredButtonsAreClearAndTaken) {
    const struct {
        std::string button;
        std::string opens;  // the screen it opens, as the screen's text names it
    } cases[] = {
        {"getDiffuserButton", "[GetDiffuserViewController"},
        {"learnMoreButton", "[ModalWebviewViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        vantelo::test::TestEnvironment env;
        LayoutJourney journey(env, {"iPhone SE", "en"}, returningUser(3));
        openDetectionConfirmation(journey);
        journey.perform("the diffuser required", {tapText("generic.learn_more.button"), "wait 1"});
        ASSERT_NE(journey.screenText().find("[DiffuserRequiredViewController"), std::string::npos) << journey.screenText();
        scrollTo(journey, "the diffuser required", c.button);
        journey.check("the diffuser required with " + c.button + " in sight");
        journey.perform("the diffuser required", {"tap " + c.button, "wait 1"});
        EXPECT_NE(journey.screenText().find(c.opens), std::string::npos) << journey.screenText();
    }
}

// The outlet names of the views shown now, in every screen of the window.
void collectShownNames(std::set<std::string>& names) {
    auto collect = [&](auto&& self, const std::shared_ptr<ui::View>& view) -> void {
        if (view->isHidden() || view->alpha() < 0.01) return;
        if (!view->outletName().empty()) names.insert(view->outletName());
        for (const auto& child : view->subviews()) self(self, child);
    };
    if (auto window = ui::Application::shared().keyWindow()) collect(collect, window);
}

// Every deliberate overlay, and every view one is meant to lie over, is a view a person meets: a
// name the screens do not have would exempt nothing, or something else one day.
TEST(DeliberateOverlays, NameViewsTheScreensShow) {
    std::set<std::string> shown;
    const Configuration phone{"iPhone 14", "en"};
    {
        vantelo::test::TestEnvironment env;
        LayoutJourney journey(env, phone, returningUser(3), {"automated-screenshots"});
        journey.perform("the calibration's countdown",
                        {"tap settingsButton", "wait 1", kOpenCalibration, "wait 1", "tap gotItButton", "wait 1",
                         "tap meterCalibrationWorkflowView", "wait 1", "tap nextButton", "wait 1", "tap nextButton", "wait 1",
                         "tap inputTextField", "type 40000", "wait 1", "tap nextButton", "wait 1", "tap nextButton", "wait 1"});
        collectShownNames(shown);
        journey.perform("the calibration's result", {"wait 11"});
    }
    {
        vantelo::test::TestEnvironment env;
        LayoutJourney journey(env, phone);
        journey.perform("the walkthrough", {"tap acceptAndContinueButton", "wait 1"});
        collectShownNames(shown);
        journey.perform("the walkthrough's carousel",
                        {"tap onboardingActionButton", "wait 2", "swipe left", "wait 1", "tap lightSourceMenuButton", "wait 1"});
        collectShownNames(shown);
    }
    {
        vantelo::test::TestEnvironment env;
        LayoutJourney journey(env, phone, returningUser(3));
        journey.perform("the measurement information", {"tap measurementInfoButton", "wait 1"});
        collectShownNames(shown);
        journey.perform("the main screen", {"tap screenDarkenViewMeasurementInfo", "wait 1"});
        openDetectionConfirmation(journey);
        collectShownNames(shown);
    }
    {
        vantelo::test::TestEnvironment env;
        LayoutJourney journey(env, phone, returningUser(3), {"automated-screenshots"});
        journey.perform("the accessory's placement", {"tap settingsButton", "wait 1", "tap diffuserTypeLabel", "wait 1",
                                                      "tap seldrakeDiffuserButton", "wait 1",
                                                      tapText("settings.accessory_placement_help.workflow"), "wait 1"});
        collectShownNames(shown);
    }
    for (const auto& overlay : deliberateOverlays()) {
        EXPECT_TRUE(shown.contains(overlay.outletName)) << overlay.outletName;
        for (const auto& below : overlay.liesOver) {
            if (below != ui::kEverythingBehind) {
                EXPECT_TRUE(shown.contains(below)) << overlay.outletName << " over " << below;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, WorkflowLayoutTest, ::testing::ValuesIn(everyConfiguration()), &nameOf);

}  // namespace
}  // namespace app::layout
