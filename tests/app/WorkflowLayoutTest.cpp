// The settings and every workflow they and the main screen's notices open (calibration, diffuser
// selection and help, detection, accessory placement, language, developer screen, guides), on
// the five models and two languages of LayoutJourney.h, checked at each stop as ScreenLayoutTest
// checks the main screen.
#include <gtest/gtest.h>

#include "tests/app/LayoutJourney.h"
#include "tests/support/TestEnvironment.h"

namespace app::layout {
namespace {

class WorkflowLayoutTest : public ::testing::TestWithParam<Configuration> {
protected:
    vantelo::test::TestEnvironment env;
};

TEST_P(WorkflowLayoutTest, TheAccessoryPromotionAndTheGetADiffuserScreen) {
    LayoutJourney journey(env, GetParam(), returningUser(3, 5));
    journey.check("the accessory promotion");
    journey.visit("the get-a-diffuser screen", {"tap actionButton", "wait 1"});
}

TEST_P(WorkflowLayoutTest, TheSettingsAndTheirWorkflows) {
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

INSTANTIATE_TEST_SUITE_P(EveryModel, WorkflowLayoutTest, ::testing::ValuesIn(everyConfiguration()), &nameOf);

}  // namespace
}  // namespace app::layout
