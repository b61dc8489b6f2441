// The first start and the main screen with its overlays, on the smallest phone, a 4.7-inch one, a
// notched one, the tallest and the largest iPad, in English and in German: each stop is checked
// for controls out of reach or covered, texts cut short and texts written over each other or over
// a control (LayoutJourney.h). A failure names the stop, the model, the language, the screen, the
// views and their frames. WorkflowLayoutTest goes through the settings and the workflows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/LayoutJourney.h"
#include "tests/support/TestEnvironment.h"

namespace app::layout {
namespace {

class ScreenLayoutTest : public ::testing::TestWithParam<Configuration> {
protected:
    vantelo::test::TestEnvironment env;
};

// Each of the four pages: its measurement information opened and closed, then the next page.
void visitEveryPagesInformation(LayoutJourney& journey) {
    for (const char* page : {"the first page", "the second page", "the third page", "the fourth page"}) {
        journey.visit(std::string(page) + "'s measurement information", {"tap measurementInfoButton", "wait 1"});
        journey.visit(page, {"tap screenDarkenViewMeasurementInfo", "wait 1"});
        if (std::string(page) != "the fourth page") journey.visit("turning " + std::string(page), {"swipe left", "wait 1"});
    }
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

// The second opening after the walkthrough: the hold tip first, then the main screen with the
// guides tooltip and the diffuser notice, the carousel of a person who knows it, the measurement
// information of every page, and the touch lock.
TEST_P(ScreenLayoutTest, TheMainScreenItsHintAndOverlays) {
    LayoutJourney journey(env, GetParam(), returningUser(1));
    journey.check("the hint on the hold button");
    journey.visit("the main screen held", {"hold holdButton 1", "wait 13"});
    journey.visit("the diffuser notice", {"tap diffuserButton", "wait 1"});
    journey.visit("the carousel", {"tap lightSourceMenuButton", "wait 1"});
    journey.visit("the carousel swiped and the tap-to-activate tooltip", {"swipe left lightSourceCollectionView", "wait 8"});
    journey.visit("another light source activated", {"tap lightSourceMenuButton", "wait 1"});
    visitEveryPagesInformation(journey);
    journey.perform("the settings", {"tap settingsButton", "wait 1", "swipe up", "wait 1"});
    journey.visit("the touch lock", {"tap disableTouchesSwitch", "wait 1"});
    journey.visit("the touch lock ended", {"volume up", "wait 1"});
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ScreenLayoutTest, ::testing::ValuesIn(everyConfiguration()), &nameOf);

// Spanish has the widest guides tooltip: its text must not reach the settings button beside it.
class GuidesTooltipLayoutTest : public ScreenLayoutTest {};

TEST_P(GuidesTooltipLayoutTest, TheGuidesTooltipLeavesTheSettingsButtonFree) {
    LayoutJourney journey(env, GetParam(), returningUser(2, 3));
    journey.check("the guides tooltip");
    journey.perform("the guides tooltip", {"tap settingsButton", "wait 1"});
}

std::vector<Configuration> everyModelInSpanish() {
    std::vector<Configuration> all;
    for (const auto& model : kModels) all.push_back({model, "es"});
    return all;
}

INSTANTIATE_TEST_SUITE_P(EveryModel, GuidesTooltipLayoutTest, ::testing::ValuesIn(everyModelInSpanish()), &nameOf);

}  // namespace
}  // namespace app::layout
