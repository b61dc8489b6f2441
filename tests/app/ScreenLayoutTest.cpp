// The first start, the main screen with its overlays, the app-open invitation and the pages
// without the camera, on the smallest phone, a 4.7-inch one, a notched one, the tallest and the
// largest iPad, in the languages of LayoutJourney.h: each stop is checked for controls out of reach
// or covered, texts cut short and texts written over each other or over a control. A failure names
// the stop, the model, the language, the screen, the views and their frames. WorkflowLayoutTest
// goes through the settings and the workflows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/av/CaptureDevice.h"
#include "platform/av/CaptureTypes.h"
#include "platform/ui/Label.h"

#include "tests/app/LayoutJourney.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/measure/Core.h"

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

// The fifth opening: the refer-a-friend invitation, whose button a finger reaches. (The share
// sheet it opens is the system's, which the program only stands in for.)
TEST_P(ScreenLayoutTest, TheReferAFriendInvitation) {
    LayoutJourney journey(env, GetParam(), returningUser(3, 4));
    journey.check("the refer-a-friend invitation");
    journey.perform("the refer-a-friend invitation", {"tap actionButton", "wait 1"});
    EXPECT_NE(journey.screenText().find("[ActivityViewController"), std::string::npos) << journey.screenText();
}

// A person who refused the camera: each page shows "Enable camera" over its blurred reading, which
// asks to open the settings.
TEST_P(ScreenLayoutTest, TheCameraRefused) {
    auto refused = [](foundation::UserDefaults& defaults) {
        returningUser(3)(defaults);
        av::CaptureDevice::setAuthorizationStatus(av::MediaType::video, av::AuthorizationStatus::denied);
    };
    LayoutJourney journey(env, GetParam(), refused);
    journey.check("the first page without the camera");
    journey.visit("the request to open the settings", {"tap centerButton", "wait 1"});
    journey.visit("the first page after the request", {tapText("generic.cancel.button"), "wait 1"});
    for (const char* page : {"the second page", "the third page", "the fourth page"}) {
        journey.visit(std::string(page) + " without the camera", {"swipe left", "wait 1"});
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ScreenLayoutTest, ::testing::ValuesIn(everyConfiguration()), &nameOf);

// With no diffuser on the camera the diffuser button shows; the open carousel's middle card lies
// where it is, so the button steps aside while the carousel is open and comes back when it closes
// (if the camera still sees no diffuser then).
class CarouselLayoutTest : public ScreenLayoutTest {};

TEST_P(CarouselLayoutTest, TheDiffuserButtonStepsAsideWhileTheCarouselIsOpen) {
    LayoutJourney journey(env, GetParam(), returningUser(1));
    journey.perform("the main screen without a diffuser", {"hold holdButton 1", "wait 13"});
    ASSERT_NE(journey.screenText().find("button diffuserButton"), std::string::npos) << journey.screenText();
    journey.visit("the carousel without a diffuser", {"tap lightSourceMenuButton", "wait 1"});
    EXPECT_EQ(journey.screenText().find("button diffuserButton"), std::string::npos) << journey.screenText();
    journey.visit("the carousel closed", {"tap lightSourceMenuButton", "wait 1"});
    const bool noDiffuser = vantelo::Core::shared().isDiffused == std::optional<bool>(false);
    EXPECT_EQ(journey.screenText().find("button diffuserButton") != std::string::npos, noDiffuser) << journey.screenText();
}

std::vector<Configuration> everyModelInEnglish() {
    std::vector<Configuration> all;
    for (const auto& model : kModels) all.push_back({model, "en"});
    return all;
}

INSTANTIATE_TEST_SUITE_P(EveryModel, CarouselLayoutTest, ::testing::ValuesIn(everyModelInEnglish()), &nameOf);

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

// What went wrong for a person on a phone the screens were not laid out for, done through the touch
// console on that phone: each command must be taken, and the screen must then show `shown`.
struct Reach {
    std::string model;
    std::int64_t opensSinceWalkthrough;
    std::vector<std::string> commands;
    std::string shown;
};

void PrintTo(const Reach& reach, std::ostream* out) {
    for (const auto& command : reach.commands) *out << command << "; ";
    *out << "on the " << reach.model;
}

class ReachTest : public ::testing::TestWithParam<Reach> {
protected:
    vantelo::test::TestEnvironment env;
};

TEST_P(ReachTest, TheCommandIsTakenAndDoesWhatItShould) {
    const auto& reach = GetParam();
    LayoutJourney journey(env, {reach.model, "en"}, returningUser(reach.opensSinceWalkthrough));
    journey.perform("the main screen", reach.commands);
    EXPECT_NE(journey.screenText().find(reach.shown), std::string::npos) << journey.screenText();
}

// The diffuser button of a 4-inch phone lies above the hold button, not inside it; a swipe
// across the middle of a tall phone or an iPad turns the page.
const std::vector<std::string> kDiffuserButtonTapped{"hold holdButton 1", "wait 13", "tap diffuserButton", "wait 1"};
const std::vector<std::string> kPageTurned{"wait 1", "swipe left", "wait 1"};
INSTANTIATE_TEST_SUITE_P(
    OnThePhoneWhereItWentWrong, ReachTest,
    ::testing::Values(Reach{"iPhone SE", 1, kDiffuserButtonTapped, "label titleLabel: No diffuser detected"},
                      Reach{"iPod touch (7th generation)", 1, kDiffuserButtonTapped, "label titleLabel: No diffuser detected"},
                      Reach{"iPhone 14 Pro Max", 3, kPageTurned, "page paginationControl: 2 of 4"},
                      Reach{"iPhone 11 Pro Max", 3, kPageTurned, "page paginationControl: 2 of 4"},
                      Reach{"iPhone 14 Plus", 3, kPageTurned, "page paginationControl: 2 of 4"},
                      Reach{"iPad Mini (6th generation)", 3, kPageTurned, "page paginationControl: 2 of 4"},
                      Reach{"iPad Pro (12.9-inch) (6th generation)", 3, kPageTurned, "page paginationControl: 2 of 4"}));

// Each page whole on the 4-inch phone in every language whose titles are long: its title holds
// the lines the text needs, as the layout check sees it.
class PageTitleTest : public ScreenLayoutTest {};

TEST_P(PageTitleTest, EveryPagesTitleHasTheLinesItNeeds) {
    LayoutJourney journey(env, GetParam(), returningUser(3));
    journey.check("page 1");
    for (int page = 2; page <= 4; ++page) journey.visit("page " + std::to_string(page), {"swipe left", "wait 1"});
}

std::vector<Configuration> theFourInchPhoneInFiveLanguages() {
    std::vector<Configuration> all;
    for (const char* language : {"en", "de", "fr", "es", "pt"}) all.push_back({"iPhone SE", language});
    return all;
}

INSTANTIATE_TEST_SUITE_P(OnTheFourInchPhone, PageTitleTest, ::testing::ValuesIn(theFourInchPhoneInFiveLanguages()), &nameOf);

}  // namespace
}  // namespace app::layout
