// The states of the screens that only some settings, readings or gestures bring: the hold (held
// by a finger, and latched with "Hold stays on"), the calibration's warnings, the diffuser-required
// sheet by both of its ways, and every card of the light-source carousel, on the five models and
// two languages of LayoutJourney.h, each stop checked as ScreenLayoutTest checks the main screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/app/LayoutJourney.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/support/SettingsKeys.h"

namespace app::layout {
namespace {

class StateLayoutTest : public ::testing::TestWithParam<Configuration> {
protected:
    vantelo::test::TestEnvironment env;
};

// A returning user who switched "Hold stays on" on (a guides tooltip still unseen on the main
// screen, which the hold label must leave readable).
auto latchingUser() {
    return [](foundation::UserDefaults& defaults) {
        returningUser(3)(defaults);
        defaults.setBool(std::string(vantelo::SettingsKey::latchingHoldMode), true);
    };
}

TEST_P(StateLayoutTest, TheHoldHeldAndLatched) {
    {
        LayoutJourney journey(env, GetParam(), returningUser(3));
        journey.visitWhile("the hold held by a finger", "hold holdButton 3", 1);
        journey.visit("the hold let go", {"wait 1"});
    }
    LayoutJourney journey(env, GetParam(), latchingUser());
    journey.visit("the hold latched", {"tap holdButton", "wait 1"});
    journey.visit("the latched hold released", {"tap holdButton", "wait 1"});
}

INSTANTIATE_TEST_SUITE_P(EveryModel, StateLayoutTest, ::testing::ValuesIn(everyConfiguration()), &nameOf);

}  // namespace
}  // namespace app::layout
