// The first start and the main screen with its overlays, on the smallest phone, a 4.7-inch one, a
// notched one, the tallest and the largest iPad, in English and in German: each stop is checked
// for controls out of reach or covered, texts cut short and texts written over each other or over
// a control (LayoutJourney.h). A failure names the stop, the model, the language, the screen, the
// views and their frames. WorkflowLayoutTest goes through the settings and the workflows.
#include <gtest/gtest.h>

#include "tests/app/LayoutJourney.h"
#include "tests/support/TestEnvironment.h"

namespace app::layout {
namespace {

class ScreenLayoutTest : public ::testing::TestWithParam<Configuration> {
protected:
    vantelo::test::TestEnvironment env;
};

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

INSTANTIATE_TEST_SUITE_P(EveryModel, ScreenLayoutTest, ::testing::ValuesIn(everyConfiguration()), &nameOf);

}  // namespace
}  // namespace app::layout
