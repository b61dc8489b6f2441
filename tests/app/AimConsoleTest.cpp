// Where the console's finger lands: on the part of a control a person sees, inside the window and
// inside every scroll view around it. A control of which a finger would touch only what holds it
// is refused with the swipe that brings it into sight, and one in sight is pressed.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/app/LayoutJourney.h"
#include "tests/support/TestEnvironment.h"

namespace app::layout {
namespace {

struct Aim {
    std::string model;
    std::int64_t opens;  // since the walkthrough: the accessory promotion shows at the fifth
    std::vector<std::string> before;  // the way to the screen
    std::string command;
    std::string refusal;  // part of what the console says, or empty where the command is taken
    std::string shown;    // what the screen then shows
};

void PrintTo(const Aim& aim, std::ostream* out) { *out << aim.command << " on the " << aim.model; }

class AimConsoleTest : public ::testing::TestWithParam<Aim> {
protected:
    vantelo::test::TestEnvironment env;
};

TEST_P(AimConsoleTest, TheFingerPressesWhatAPersonSees) {
    const auto& aim = GetParam();
    LayoutJourney journey(env, {aim.model, "en"}, returningUser(3, aim.opens));
    journey.perform("the way there", aim.before);
    const std::string said = journey.attempt(aim.command);
    if (aim.refusal.empty()) {
        EXPECT_EQ(said, "");
    } else {
        EXPECT_NE(said.find(aim.refusal), std::string::npos) << said << journey.screenText();
    }
    EXPECT_NE(journey.screenText().find(aim.shown), std::string::npos) << journey.screenText();
}

// The settings' diffuser detection switched off: its confirmation's "Learn more" opens the
// diffuser-required sheet.
const std::vector<std::string> kDiffuserRequiredFromTheSettings{
    "tap settingsButton", "wait 1", "swipe up", "wait 1", "swipe up", "wait 1", "tap diffuserDetectionSwitch", "wait 2",
    "tap primaryButton", "wait 1"};

INSTANTIATE_TEST_SUITE_P(
    OnThePhoneWhereItWentWrong, AimConsoleTest,
    ::testing::Values(
        // The get-a-diffuser screen swiped up on the 4-inch phone: its ✕ went up with the content,
        // above the safe area, where a finger touches the screen's root.
        Aim{"iPhone SE", 5, {"tap actionButton", "wait 1", "swipe up", "wait 1"}, "tap closeButton",
            "above the visible part: swipe down", "[GetDiffuserViewController"},
        // The calibration's kinds with the developer row on the 4-inch phone, swiped up to the
        // how-to panel: ✕ lies above the screen's top but for its lowest points, under the status
        // bar, where a finger touches the screen's root.
        Aim{"iPhone SE", 2,
            {"tap settingsButton", "wait 1", "tap Calibrate", "wait 1", "tap gotItButton", "wait 1", "tap calibrationReferenceLabel 7",
             "wait 1", "swipe up", "wait 1"},
            "tap dismissButton", "above the visible part: swipe down", "[CalibrationReferenceViewController"},
        // Dragged up by less: the lower part of ✕ shows below the status bar, and a finger there
        // presses it.
        Aim{"iPhone SE", 5, {"tap actionButton", "wait 1", "drag getDiffuserScrollView 0 -40", "wait 1"}, "tap closeButton", "",
            "[AlertScreenViewController"},
        // "Learn more" of the diffuser-required sheet on a notched phone: it opens its guide.
        Aim{"iPhone 14", 2, kDiffuserRequiredFromTheSettings, "tap learnMoreButton", "", "[ModalWebviewViewController"},
        Aim{"iPhone 14 Pro Max", 2, kDiffuserRequiredFromTheSettings, "tap learnMoreButton", "", "[ModalWebviewViewController"}));

}  // namespace
}  // namespace app::layout
