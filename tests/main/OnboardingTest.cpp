// The walkthrough of a fresh installation as a person goes through it, in virtual time and through
// the window's text snapshot: the terms, each step, the camera permission granted or refused, the
// carousel, the hold tip and a later start without any of it; and its restart from the settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/analytics/ProductAnalytics.h"
#include "platform/av/CaptureDevice.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "tests/main/FirstStartFixture.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/LightSourceCollectionViewCell.h"
#include "vantelo/main/MainViewController.h"
#include "vantelo/main/MeasurementPageViewController.h"
#include "vantelo/main/OnboardingLayout.h"
#include "vantelo/main/WelcomeViewController.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/support/AppState.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

namespace keys = SettingsKey;
using Step = OnboardingStep;

using test::contains;

// Built on the first-start fixture's window, screen, text snapshot and virtual clock. The helpers
// read and write the shared standard defaults and the analytics recorder, so each test sets the
// keys it depends on before it calls show().
class OnboardingTest : public test::FirstStartFixture {
protected:

    // A returning user who has seen the terms and the walkthrough `count` openings ago.
    void seenBefore(std::int64_t count) {
        // All three keys are written before configure(), so anything configure reads from the
        // defaults already describes a returning user.
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setBool(keys::hasAcceptedTerms, true);
        defaults.setBool(keys::hasViewedWalkthrough, true);
        // The count decides what the next show() does: 2 brings up the hold tip, while 1, 3 and 5
        // go straight to the readings.
        defaults.setInteger(keys::openCountSinceOnboarding, count);
        AnalyticsService::shared().configure();
    }
    void tap(const std::shared_ptr<ui::View>& view, double seconds = 1) {
        // ASSERT inside a void helper only returns from the helper, and the caller carries on. The
        // snapshot is printed to show what was on screen when the tap missed.
        ASSERT_TRUE(window->tap(*view)) << text();
        // The default second lets animations and delayed step changes settle before the next
        // check.
        env.advanceBy(seconds);
    }
    static std::vector<std::string> events(const std::string& name) {
        std::vector<std::string> found;
        for (const auto& event : analytics::ProductAnalytics::shared().events()) {
            // Properties are dumped as JSON in the order they were recorded, so tests can compare
            // exact payloads such as {"With Pro Tip":false}.
            if (event.name == name) found.push_back(event.properties.dump());
        }
        return found;
    }
    static std::int64_t openCount() { return foundation::UserDefaults::standard().integer(keys::openCountSinceOnboarding); }
    // Walks from the terms to the last step, with the camera permission answered `grants`.
    void walkToTheEnd(bool grants) {
        // Setting the status to notDetermined makes the camera step actually ask; the answer given
        // here decides what hasCameraAccess holds afterwards.
        av::CaptureDevice::setAuthorizationStatus(av::MediaType::video, av::AuthorizationStatus::notDetermined);
        av::CaptureDevice::setPermissionPromptAnswer(grants);
        show();
        // On a fresh installation the terms are presented over the main screen; without them the
        // helper stops here.
        auto terms = std::dynamic_pointer_cast<WelcomeViewController>(screen->presentedViewController());
        ASSERT_TRUE(terms) << text();
        tap(terms->acceptAndContinueButton.get());

        EXPECT_EQ(screen->currentOnboardingStep, Step::WHY_FRONTCAM);
        auto shown = text();
        EXPECT_TRUE(contains(shown, "button onboardingActionButton: Got it")) << shown;
        EXPECT_TRUE(contains(shown, "label onboardingTopLabel: Vantelo measures with the front camera")) << shown;
        EXPECT_FALSE(contains(shown, "onboardingSkipButton")) << shown;
        // Exactly one "displayed" event is recorded when the first step appears.
        EXPECT_EQ(events(AnalyticsService::EVENT_ONBOARDING_DISPLAYED).size(), 1u);
        EXPECT_FALSE(CameraService::shared().hasCameraAccess.load().has_value()) << "the camera waits for the walkthrough";

        // No time is advanced here: the step becomes REQUEST_CAM_ACCESS as soon as the tap
        // happens, before the prompt has been answered.
        ASSERT_TRUE(window->tap(*screen->onboardingActionButton));
        EXPECT_EQ(screen->currentOnboardingStep, Step::REQUEST_CAM_ACCESS);
        env.drain();  // the person answers the permission prompt
        env.advanceBy(1);
        EXPECT_EQ(screen->currentOnboardingStep, Step::SWIPE_TO_CHANGE_MEASUREMENT) << "whatever the answer";
        EXPECT_EQ(CameraService::shared().hasCameraAccess.load(), std::optional<bool>(grants));
        shown = text();
        EXPECT_TRUE(contains(shown, "label onboardingTopLabel: Swipe to see another measurement.")) << shown;
        EXPECT_FALSE(contains(shown, "onboardingSkipButton")) << "no skipping on the first run\n" << shown;

        // The swipe is driven through the page controller directly, not as a touch on the window.
        screen->measurementPageViewController->swipe(ui::PageViewController::NavigationDirection::forward);
        env.advanceBy(1);
        EXPECT_EQ(screen->currentOnboardingStep, Step::SELECT_LIGHT_SOURCE);
        EXPECT_TRUE(contains(text(), "label onboardingTopLabel: Tap here to choose your light source.")) << text();

        // The first tap on the menu button moves SELECT_LIGHT_SOURCE to
        // SWIPE_TO_SEE_ALL_LIGHT_SOURCES.
        tap(screen->lightSourceMenuButton.get());
        EXPECT_EQ(screen->currentOnboardingStep, Step::SWIPE_TO_SEE_ALL_LIGHT_SOURCES);
        // The panels leave the raised strip free.
        const auto strip = screen->lightSourceCollectionView->frame();
        // LE and GE allow the panels to touch the strip's edges but not to overlap it.
        EXPECT_LE(screen->onboardingViewTop->frame().maxY(), strip.minY());
        EXPECT_GE(screen->onboardingViewBottom->frame().minY(), strip.maxY());

        // Takes the cell after the one currently scrolled to, in section 0. This needs at least
        // two light sources and a loaded cell there; otherwise the cast gives null and the helper
        // stops.
        auto other = std::dynamic_pointer_cast<LightSourceCollectionViewCell>(
            screen->lightSourceCollectionView->cellForItem({screen->scrolledLightSourceIndex + 1, 0}));
        ASSERT_TRUE(other);
        tap(other);
        EXPECT_EQ(screen->currentOnboardingStep, Step::TAP_TO_ACTIVATE);
        EXPECT_TRUE(contains(text(), "label onboardingTopLabel: Tap the light source to use it.")) << text();

        // A second tap on the same button, now at TAP_TO_ACTIVATE, leads to the last step.
        tap(screen->lightSourceMenuButton.get());
        EXPECT_EQ(screen->currentOnboardingStep, Step::GREAT_FINISHED);
        shown = text();
        EXPECT_TRUE(contains(shown, "label onboardingTopHeadingLabel: Great!")) << shown;
        EXPECT_TRUE(contains(shown, "button onboardingActionButton: Start measuring")) << shown;
    }
};

// Every ordered pair of steps is checked. NOT_ONBOARDING can always be entered. WHY_FRONTCAM and
// PRO_TIP can be entered only from NOT_ONBOARDING. Every other step can be entered only from the
// step declared just before it, so reordering the enum changes which moves are allowed.
TEST(OnboardingStepTest, EachStepFollowsTheOneBeforeItAndOnlyTheFirstAndTheHoldTipStartAWalkthrough) {
    for (auto current : OnboardingSteps::allCases) {
        for (auto next : OnboardingSteps::allCases) {
            // This first value covers only the case where next is NOT_ONBOARDING, including
            // NOT_ONBOARDING to NOT_ONBOARDING; the branches below replace it for every other next
            // step.
            bool expected = next == Step::NOT_ONBOARDING;
            if (next == Step::WHY_FRONTCAM || next == Step::PRO_TIP) expected = current == Step::NOT_ONBOARDING;
            else if (next != Step::NOT_ONBOARDING) expected = static_cast<int>(current) + 1 == static_cast<int>(next);
            EXPECT_EQ(OnboardingSteps::canEnter(next, current), expected)
                << OnboardingSteps::name(current) << " -> " << OnboardingSteps::name(next);
        }
    }
    EXPECT_FALSE(OnboardingSteps::canEnter(Step::REQUEST_CAM_ACCESS, Step::GREAT_FINISHED));
    EXPECT_FALSE(OnboardingSteps::canEnter(Step::SWIPE_TO_CHANGE_MEASUREMENT, Step::PRO_TIP));
}

TEST(OnboardingLayoutTest, ThePanelsEndAboveTheElementBeingExplained) {
    // Fixed inputs and outputs pin down the arithmetic of each layout function; here the label
    // constant comes out 8 above the image constant.
    const auto geometry = OnboardingLayout::panelGeometry(400, 44, 20);
    EXPECT_EQ(geometry.topHeight, 400);
    EXPECT_EQ(geometry.topImageConstant, 266);
    EXPECT_EQ(geometry.topLabelConstant, 274);
    // The boolean chooses between two layouts: with the same other inputs it gives 68 in one and
    // 87 in the other.
    EXPECT_EQ(OnboardingLayout::swipeToChangeLabelConstant(true, 44, 118, 40), 68);
    EXPECT_EQ(OnboardingLayout::swipeToChangeLabelConstant(false, 44, 118, 40), 87);
    EXPECT_EQ(OnboardingLayout::whyFrontCamLabelConstant(true, 1024, 60), 724);
    EXPECT_EQ(OnboardingLayout::whyFrontCamLabelConstant(false, 844, 60), 482);
    EXPECT_EQ(OnboardingLayout::proTipLabelConstant(true, 118), 60);
    EXPECT_EQ(OnboardingLayout::proTipLabelConstant(false, 118), 85);
}

TEST_F(OnboardingTest, AFreshInstallationWalksFromTheTermsToTheReadingsAndALaterStartSkipsIt) {
    for (bool grants : {true, false}) {
        SCOPED_TRACE(grants ? "camera granted" : "camera refused");
        // The keys are removed after relaunch and before the helper's show(), so both passes start
        // as a fresh installation.
        relaunch();
        for (const auto& key : {std::string(keys::hasAcceptedTerms), std::string(keys::hasViewedWalkthrough),
                                std::string(keys::openCountSinceOnboarding)}) {
            foundation::UserDefaults::standard().removeObject(key);  // a fresh installation again
        }
        walkToTheEnd(grants);
        // This tap is on "Start measuring", which ends the walkthrough.
        tap(screen->onboardingActionButton.get());
        EXPECT_EQ(screen->currentOnboardingStep, Step::NOT_ONBOARDING);
        EXPECT_TRUE(foundation::UserDefaults::standard().boolValue(keys::hasViewedWalkthrough));
        EXPECT_EQ(openCount(), 1);
        // The whole list is compared, so on the second pass only that pass's single event is
        // expected.
        EXPECT_EQ(events(AnalyticsService::EVENT_ONBOARDING_COMPLETED), std::vector<std::string>{R"({"With Pro Tip":false})"});
        const auto shown = text();
        // No element whose name contains "onboarding" is left in the snapshot.
        EXPECT_FALSE(contains(shown, "onboarding")) << "the readings are free\n" << shown;
        EXPECT_TRUE(contains(shown, "label measurementUnitLabel:")) << shown;

        relaunch();
        show();
        // Nothing is presented: the accepted terms are remembered across the relaunch.
        EXPECT_EQ(screen->presentedViewController(), nullptr) << text();
        EXPECT_EQ(screen->currentOnboardingStep, Step::NOT_ONBOARDING);
        EXPECT_FALSE(contains(text(), "onboarding")) << text();
    }
}

TEST_F(OnboardingTest, AWalkthroughLeftUnfinishedStartsAgainAtItsFirstStep) {
    // The walk stops at GREAT_FINISHED without the final tap, so the walkthrough is never marked
    // as viewed.
    walkToTheEnd(true);
    relaunch();  // the application ended in the middle (the background took it)
    show();
    EXPECT_EQ(screen->currentOnboardingStep, Step::WHY_FRONTCAM);
}

TEST_F(OnboardingTest, TheSecondRunEndsWithTheHoldTipWhichALongPressCloses) {
    // A walkthrough run again after one finished: skipping is offered, and the hold tip follows.
    seenBefore(1);
    // Latching is turned on so the end of this test can check a latched press.
    foundation::UserDefaults::standard().setBool(keys::latchingHoldMode, true);
    show();
    // A count of 1 does not show the tip on its own, so the walkthrough is started by hand, as the
    // settings would start it.
    screen->restartOnboarding();
    env.advanceBy(1);
    ASSERT_TRUE(window->tap(*screen->onboardingActionButton));
    env.advanceBy(1);
    EXPECT_TRUE(contains(text(), "button onboardingSkipButton: Skip")) << text();
    screen->measurementPageViewController->swipe(ui::PageViewController::NavigationDirection::forward);
    env.advanceBy(1);
    tap(screen->lightSourceMenuButton.get());
    // Called directly in place of tapping a cell; this is what moves
    // SWIPE_TO_SEE_ALL_LIGHT_SOURCES to TAP_TO_ACTIVATE.
    screen->carouselScrollEnded();
    tap(screen->lightSourceMenuButton.get());
    ASSERT_EQ(screen->currentOnboardingStep, Step::GREAT_FINISHED);
    tap(screen->onboardingActionButton.get());
    // Finishing raises the count from 1 to 2, and a count of 2 brings the tip up at once.
    EXPECT_EQ(openCount(), 2);
    EXPECT_EQ(screen->currentOnboardingStep, Step::PRO_TIP);
    auto shown = text();
    EXPECT_TRUE(contains(shown, "label onboardingTopHeadingLabel: Pro tip")) << shown;
    EXPECT_TRUE(contains(shown, "label onboardingBottomLabel: Touch and hold the hold button")) << shown;
    EXPECT_FALSE(screen->lightSourceMenuButton->isEnabled());

    // A short press holds at once and lets go: the menu stays locked while the tip is up.
    const auto centre = screen->holdButton->frameInWindow();
    // The press lands at the centre of the hold button in window coordinates; 0.3 s is long enough
    // to start holding but not long enough to end the tip.
    ASSERT_TRUE(window->touchDown({centre.midX(), centre.midY()}));
    env.advanceBy(0.3);
    EXPECT_TRUE(Core::shared().onHold);
    window->touchUp();
    env.drain();
    EXPECT_FALSE(Core::shared().onHold);
    EXPECT_FALSE(screen->lightSourceMenuButton->isEnabled()) << "a short press must not unlock the carousel";
    EXPECT_EQ(screen->currentOnboardingStep, Step::PRO_TIP);

    // The long press ends the tip; with latching on the touch-up that follows does nothing, and
    // still the hold label goes.
    ASSERT_TRUE(window->touchDown({centre.midX(), centre.midY()}));
    // 0.8 s counts as a long press where 0.3 s did not.
    env.advanceBy(0.8);
    window->touchUp();
    env.advanceBy(1);
    EXPECT_EQ(screen->currentOnboardingStep, Step::NOT_ONBOARDING);
    EXPECT_FALSE(Core::shared().onHold);
    EXPECT_EQ(screen->holdLabel->alpha(), 0) << "no hold label while measuring";
    EXPECT_TRUE(screen->lightSourceMenuButton->isEnabled());
    // The tip's gesture recognizers are removed once it closes, so later presses go back to the
    // plain hold behaviour.
    EXPECT_TRUE(screen->holdButton->gestureRecognizers().empty());
    // Closing the tip raises the count once more, from 2 to 3.
    EXPECT_EQ(openCount(), 3);
    EXPECT_EQ(events(AnalyticsService::EVENT_ONBOARDING_COMPLETED),
              (std::vector<std::string>{R"({"With Pro Tip":false})", R"({"With Pro Tip":true})"}));
    shown = text();
    EXPECT_FALSE(contains(shown, "onboarding")) << shown;

    // The next press latches as usual, with the latched styling.
    ASSERT_TRUE(window->touchDown({centre.midX(), centre.midY()}));
    // A touch down and up with no time between them is the short press that latches the hold.
    window->touchUp();
    env.drain();
    EXPECT_TRUE(AppState::isHoldLatched());
    // While the hold is latched the light-source menu is locked.
    EXPECT_FALSE(screen->lightSourceMenuButton->isEnabled());
}

TEST_F(OnboardingTest, TheHoldTipRunsAtTheSecondOpeningAfterTheWalkthroughOnly) {
    const std::pair<std::int64_t, bool> cases[] = {{1, false}, {2, true}, {3, false}};
    // Relaunching before seenBefore makes each case start from just its own count.
    for (auto [count, tip] : cases) {
        SCOPED_TRACE(count);
        relaunch();
        seenBefore(count);
        show();
        EXPECT_EQ(screen->currentOnboardingStep == Step::PRO_TIP, tip);
    }
}

TEST_F(OnboardingTest, SkippingFinishesTheWalkthroughAndNamesTheStep) {
    seenBefore(1);
    show();
    screen->restartOnboarding();
    env.advanceBy(1);
    ASSERT_TRUE(window->tap(*screen->onboardingActionButton));
    env.advanceBy(1);
    screen->measurementPageViewController->swipe(ui::PageViewController::NavigationDirection::forward);
    env.advanceBy(1);
    ASSERT_EQ(screen->currentOnboardingStep, Step::SELECT_LIGHT_SOURCE);
    // Skipping is only offered after the first run, which seenBefore(1) sets up.
    tap(screen->onboardingSkipButton.get());
    EXPECT_EQ(screen->currentOnboardingStep, Step::NOT_ONBOARDING);
    // The step is recorded by its enum name.
    EXPECT_EQ(events(AnalyticsService::EVENT_ONBOARDING_SKIPPED), std::vector<std::string>{R"({"Step":"SELECT_LIGHT_SOURCE"})"});
    EXPECT_TRUE(foundation::UserDefaults::standard().boolValue(keys::hasViewedWalkthrough));
    // Skipping raises the count from 1 to 2, just as finishing does.
    EXPECT_EQ(openCount(), 2);
}

TEST_F(OnboardingTest, RestartingWhileTheHoldIsLatchedReleasesItAndStartsClean) {
    // A count of 5 means show() brings up no tip, so the restart begins from the plain readings.
    seenBefore(5);
    foundation::UserDefaults::standard().setBool(keys::latchingHoldMode, true);
    foundation::UserDefaults::standard().setBool(keys::hasSeenGuides, true);
    show();
    const auto centre = screen->holdButton->frameInWindow();
    ASSERT_TRUE(window->touchDown({centre.midX(), centre.midY()}));
    window->touchUp();
    env.drain();
    ASSERT_TRUE(AppState::isHoldLatched());
    ASSERT_FALSE(screen->lightSourceMenuButton->isEnabled());
    tap(screen->lightSourceMenuButton.get());  // disabled: nothing opens

    // Restarting releases the latch, hides the hold label, unlocks the menu, and clears both
    // "seen" flags.
    screen->restartOnboarding();
    env.advanceBy(1);
    EXPECT_FALSE(AppState::isHoldLatched());
    EXPECT_FALSE(Core::shared().onHold);
    EXPECT_EQ(screen->holdLabel->alpha(), 0);
    EXPECT_TRUE(screen->lightSourceMenuButton->isEnabled());
    EXPECT_FALSE(foundation::UserDefaults::standard().boolValue(keys::hasViewedWalkthrough));
    EXPECT_FALSE(foundation::UserDefaults::standard().boolValue(keys::hasSeenGuides));
    EXPECT_EQ(screen->currentOnboardingStep, Step::WHY_FRONTCAM);

    // Run again from the first step, the pictures are there once.
    screen->currentOnboardingStep = Step::NOT_ONBOARDING;
    screen->restartOnboarding();
    env.advanceBy(1);
    EXPECT_EQ(screen->onboardingImageLeaves->superview(), screen->onboardingViewTop.get());
    std::size_t pictures = 0;
    for (const auto& child : screen->onboardingViewTop->subviews()) {
        // Each child is compared with both pictures; if a restart added them a second time, the
        // count would rise above 2.
        pictures += child == screen->onboardingImageLeaves || child == screen->onboardingImageArm;
    }
    EXPECT_EQ(pictures, 2u);
}

TEST_F(OnboardingTest, RestartingDuringTheHoldTipStillStartsTheWalkthrough) {
    // A count of 2 makes show() open the hold tip.
    seenBefore(2);
    show();
    ASSERT_EQ(screen->currentOnboardingStep, Step::PRO_TIP);
    screen->restartOnboarding();
    env.advanceBy(1);
    // The step table allows WHY_FRONTCAM only from NOT_ONBOARDING, so reaching it here shows the
    // restart left the tip first; its recognizers are gone and the bottom panel takes touches
    // again.
    EXPECT_EQ(screen->currentOnboardingStep, Step::WHY_FRONTCAM);
    EXPECT_TRUE(screen->holdButton->gestureRecognizers().empty());
    EXPECT_TRUE(screen->onboardingViewBottom->isUserInteractionEnabled());
}

}  // namespace
}  // namespace vantelo
