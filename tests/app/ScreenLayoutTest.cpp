// Every screen a person reaches, on the smallest phone, a 4.7-inch one, a notched one, the tallest
// and the largest iPad, in English and in German: each stop of each journey is checked for
// controls out of reach or covered, texts cut short and texts written over each other or over a
// control (LayoutJourney.h). A failure names the stop, the model, the language, the screen, the
// views and their frames.
#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/app/LayoutJourney.h"
#include "tests/support/TestEnvironment.h"

namespace app::layout {
namespace {

class ScreenLayoutTest : public ::testing::TestWithParam<Configuration> {
protected:
    vantelo::test::TestEnvironment env;
};

// `tap` of the text `key` shows in the journey's language.
std::string tapText(const std::string& key) { return "tap " + foundation::localized(key); }

// Terms accepted and the walkthrough seen, `opens` openings ago.
auto returningUser(std::int64_t opensSinceWalkthrough, std::int64_t opens = 2) {
    return [=](foundation::UserDefaults& defaults) {
        defaults.setBool("hasAcceptedTerms", true);
        defaults.setBool("hasViewedWalkthrough", true);
        defaults.setInteger("openCountSinceOnboarding", opensSinceWalkthrough);
        defaults.setInteger("appOpenCount", opens);
    };
}

TEST_P(ScreenLayoutTest, TheFirstStartTheWalkthroughAndThePages) {
    LayoutJourney journey(env, GetParam());
    journey.check("the terms");
    journey.visit("the walkthrough's camera step", {"tap acceptAndContinueButton", "wait 1"});
    journey.visit("the walkthrough's swipe step", {"tap onboardingActionButton", "wait 2"});
    journey.visit("the walkthrough's light-source step", {"swipe left", "wait 1"});
    journey.visit("the walkthrough's carousel", {"tap lightSourceMenuButton", "wait 1"});
    journey.visit("the walkthrough's carousel swiped", {"swipe left lightSourceCollectionView", "wait 2"});
    journey.visit("the walkthrough's last step", {"tap lightSourceMenuButton", "wait 1"});
    journey.visit("the main screen", {"tap onboardingActionButton", "wait 1"});
    journey.visit("the second page", {"swipe left", "wait 1"});
    journey.visit("the third page", {"swipe left", "wait 1"});
    journey.visit("the fourth page", {"swipe left", "wait 1"});
    journey.visit("the measurement information", {"tap measurementInfoButton", "wait 1"});
}

TEST_P(ScreenLayoutTest, TheMainScreenItsHintAndOverlays) {
    LayoutJourney journey(env, GetParam(), returningUser(1));
    journey.check("the hint on the hold button");
    journey.visit("the main screen held", {"hold holdButton 1", "wait 13"});
    journey.visit("the diffuser notice", {"tap diffuserButton", "wait 1"});
    journey.visit("the diffuser-required screen's get-a-diffuser", {"tap actionButton", "wait 1"});
}

TEST_P(ScreenLayoutTest, TheAccessoryPromotionAndTheGetADiffuserScreen) {
    LayoutJourney journey(env, GetParam(), returningUser(3, 5));
    journey.check("the accessory promotion");
    journey.visit("the get-a-diffuser screen", {"tap actionButton", "wait 1"});
}

TEST_P(ScreenLayoutTest, TheSettingsAndTheirWorkflows) {
    LayoutJourney journey(env, GetParam(), returningUser(3), {"automated-screenshots"});
    journey.visit("the settings", {"tap settingsButton", "wait 1"});
    journey.visit("the settings' lower part", {"swipe up", "wait 1"});
    journey.visit("the settings' upper part", {"swipe down", "wait 1"});
    journey.visit("the diffuser selection", {"tap diffuserTypeLabel", "wait 1"});
    journey.visit("the accessory's placement", {"tap seldrakeDiffuserButton", "wait 1", tapText("settings.accessory_placement_help.workflow"), "wait 1"});
    journey.visit("the camera position", {"tap secondaryButton", "wait 1"});
    journey.visit("the crosshairs", {tapText("place_accessory.adjust_crosshairs.button"), "wait 1"});
    journey.visit("the camera position again", {"tap doneButton", "wait 1"});
    journey.visit("the settings again", {"tap primaryButton", "wait 1"});
    journey.visit("the calibration's information", {tapText("settings.calibrate.button.label"), "wait 1"});
    journey.visit("the calibration's kinds", {"tap gotItButton", "wait 1"});
    journey.visit("the calibration's first page", {"tap meterCalibrationWorkflowView", "wait 1"});
    journey.visit("the calibration's second page", {"tap nextButton", "wait 1"});
    journey.visit("the calibration's reference page", {"tap nextButton", "wait 1"});
    journey.visit("the reference typed", {"tap inputTextField", "type 40000", "tap nextButton", "wait 1"});
    journey.visit("the calibration's result", {tapText("calibration.flow.calibrate.button"), "wait 11"});
    journey.visit("the settings after the calibration", {tapText("generic.done.button"), "wait 1"});
    journey.visit("the language picker", {tapText("generic.language"), "wait 1"});
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ScreenLayoutTest, ::testing::ValuesIn(everyConfiguration()), &nameOf);

}  // namespace
}  // namespace app::layout
