// The main screen's notices as a person meets them over the openings of the application: the
// app-open dialogs at their counts, the diffuser tooltip while no diffuser is detected, the guides
// tooltip, and the touch lock that a volume button ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/ProductAnalytics.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/PresentationRecorder.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/main/FirstStartFixture.h"
#include "vantelo/main/AlertScreenViewController.h"
#include "vantelo/main/AppOpenDialog.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/TouchControlService.h"
#include "vantelo/support/AppState.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

namespace keys = SettingsKey;
using test::contains;
using Choice = AppOpenDialog::Choice;

// Stands in for the diffuser screens, which are built elsewhere.
class GetDiffuserViewController : public ui::ViewController {};

// Runs the main screen from a first-start fixture whose defaults mark the terms accepted, the
// walkthrough viewed and the guides seen. The tests then turn on only the notice they examine, by
// raising counts, setting the diffuser or clearing a flag.
class NoticesTest : public test::FirstStartFixture {
protected:
    // Every setting here is written before any test calls show(), so the screen reads them on its
    // first appearance.
    NoticesTest() {
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setBool(keys::hasAcceptedTerms, true);
        defaults.setBool(keys::hasViewedWalkthrough, true);
        defaults.setBool(keys::hasSeenGuides, true);
        defaults.setInteger(keys::appOpenCount, 1);
        defaults.setInteger(keys::openCountSinceOnboarding, 5);
        // eventCount reads ProductAnalytics' events, and the service is configured here before
        // anything is shown.
        AnalyticsService::shared().configure();
        // Registers the scene that the promotion's action button asks for. It is built from an
        // empty view, so the test can check the class of what the dialog presents.
        ui::Storyboard::registerScene<GetDiffuserViewController>(
            "Diffuser", "GetDiffuserViewController", [](GetDiffuserViewController&) { return std::make_shared<ui::View>(); });
    }
    // Adds one for each recorded event with this exact name. Comparing the bool adds 0 or 1.
    static std::size_t eventCount(const std::string& name) {
        std::size_t count = 0;
        for (const auto& event : analytics::ProductAnalytics::shared().events()) count += event.name == name;
        return count;
    }
    // Null when nothing is presented over the main screen or when what is presented is not an
    // alert screen.
    std::shared_ptr<AlertScreenViewController> dialog() const {
        return std::dynamic_pointer_cast<AlertScreenViewController>(screen->presentedViewController());
    }
    // One engine update, as the ticker posts it.
    static void update() { Core::shared().notifications.post(NotificationName::coreUpdated25Fps, 0); }
    // Counts only tap recognisers on the main view. The diffuser tooltip test uses it to check
    // that repeated showings do not pile recognisers up.
    std::size_t tapRecognizersOnTheScreen() const {
        std::size_t count = 0;
        for (const auto& recognizer : screen->view()->gestureRecognizers()) {
            count += std::dynamic_pointer_cast<ui::TapGestureRecognizer>(recognizer) != nullptr;
        }
        return count;
    }
};

// Reading the table: PAP_80 gets the promotion whether or not 12 and 30 are multiples of the
// modulo. ACCESSORY gets the invitation only at a multiple (15 with modulo 5 does, 12 does not). A
// modulo of 0 or -1 with count 10 still invites, but a modulo larger than the count does not. A
// count of 0 or below gives nothing for either diffuser, and so does shown true or seen false.
TEST(AppOpenDialogTest, TheDialogFollowsTheCountsTheDiffuserAndTheRun) {
    struct Case {
        bool shown, seen;
        Diffuser diffuser;
        std::int64_t count, modulo;
        Choice choice;
    };
    constexpr auto huge = std::numeric_limits<std::int64_t>::max();
    const Case cases[] = {
        {false, true, Diffuser::PAP_80, 12, 5, Choice::accessoryPromotion},
        {false, true, Diffuser::ACCESSORY, 12, 5, Choice::none},
        {false, true, Diffuser::ACCESSORY, 15, 5, Choice::referAFriend},
        {false, true, Diffuser::PAP_80, 30, 5, Choice::accessoryPromotion},
        {false, true, Diffuser::ACCESSORY, 40, 20, Choice::referAFriend},
        {false, true, Diffuser::ACCESSORY, 10, 0, Choice::referAFriend},
        {true, true, Diffuser::PAP_80, 12, 5, Choice::none},
        {false, false, Diffuser::PAP_80, 12, 5, Choice::none},
        // Counts that were never kept or are corrupt.
        {false, true, Diffuser::PAP_80, 0, 5, Choice::none},
        {false, true, Diffuser::ACCESSORY, -10, 5, Choice::none},
        {false, true, Diffuser::ACCESSORY, huge, -1, Choice::none},
        {false, true, Diffuser::ACCESSORY, 10, -1, Choice::referAFriend},
        {false, true, Diffuser::ACCESSORY, 10, huge, Choice::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppOpenDialog::choice(c.shown, c.seen, c.diffuser, c.count, c.modulo), c.choice)
            << c.shown << c.seen << static_cast<int>(c.diffuser) << " " << c.count << " " << c.modulo;
    }
    // The modulo doubles below 20 (5 to 10, 19 to 38) and stays at 20. Zero and negative moduli
    // restart at 10.
    const std::pair<std::int64_t, std::int64_t> doubling[] = {{5, 10}, {10, 20}, {19, 38}, {20, 20}, {0, 10}, {-3, 10}};
    for (auto [modulo, next] : doubling) EXPECT_EQ(AppOpenDialog::nextModulo(modulo), next) << modulo;
}

// With count 12 and PAP_80, the table above gives the promotion. The dialog pauses measuring while
// it is up and counts one display event. Its action presents the diffuser scene from the dialog
// itself, and measuring resumes only after both are dismissed.
TEST_F(NoticesTest, ThePromotionComesOncePerRunAndLeadsToTheDiffuserScreen) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setInteger(keys::appOpenCount, 12);
    Core::shared().setDiffuser(Diffuser::PAP_80);
    show();
    auto promotion = dialog();
    ASSERT_TRUE(promotion) << text();
    EXPECT_TRUE(contains(text(), "label titleLabel: Measure more precisely")) << text();
    EXPECT_EQ(eventCount(AnalyticsService::EVENT_ACCESSORY_UPSELL_DISPLAYED), 1u);
    EXPECT_TRUE(Core::shared().onHold) << "measuring pauses under the dialog";

    ASSERT_TRUE(window->tap(*promotion->actionButton));
    // The clock moves on a second so the tap's presentation has completed before it is checked.
    env.advanceBy(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<GetDiffuserViewController>(promotion->presentedViewController()))
        << "presented by the dialog, which stays underneath";
    promotion->presentedViewController()->dismiss(false);
    env.advanceBy(1);
    promotion->dismiss(true);
    env.advanceBy(1);
    EXPECT_FALSE(Core::shared().onHold) << "measuring again";

    // A second call in the same run presents nothing, and the display event count stays at 1.
    screen->showAppOpenDialog();  // the main screen shown again in the same run
    env.advanceBy(1);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(eventCount(AnalyticsService::EVENT_ACCESSORY_UPSELL_DISPLAYED), 1u);
}

// Count 15 is a multiple of the modulo and the diffuser is the accessory, so the invitation is
// due. It is first held back by a calibration notice that must not use up the turn.
TEST_F(NoticesTest, TheInvitationComesAtMultiplesOfItsModuloWhichDoublesOnlyOnceShown) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setInteger(keys::appOpenCount, 15);
    Core::shared().setDiffuser(Diffuser::ACCESSORY);

    // The improved-measurement notice is presented on the same appearance: no dialog, nothing
    // counted, and the next appearance may still show it.
    Core::shared().setUserCalibrationFactor(1.2);
    Core::shared().setUserCalibrationEnabled(true);
    show();
    auto notice = ui::PresentationRecorder::shared().last<ui::AlertController>();
    ASSERT_TRUE(notice);
    EXPECT_FALSE(dialog());
    EXPECT_FALSE(AppState::appOpenDialogShown());
    // The modulo only moves on once the invitation is actually shown, and then it must read 10.
    EXPECT_NE(defaults.integer(keys::referAFriendModulo), 10) << "not moved on";
    notice->tapAction(foundation::localized("ios.generic.ok.button"));
    env.advanceBy(1);

    screen->showAppOpenDialog();
    env.advanceBy(1);
    auto invitation = dialog();
    ASSERT_TRUE(invitation) << text();
    EXPECT_EQ(invitation->titleText, "Enjoying Vantelo?");
    EXPECT_EQ(invitation->upperParagraphText, "");
    EXPECT_EQ(invitation->lowerParagraphText,
              "Vantelo is made by a small team.\n\nFriends who grow plants or corals may find it useful too.\n\n"
              "Thank you for telling them about it!");
    EXPECT_TRUE(invitation->image);
    EXPECT_EQ(defaults.integer(keys::referAFriendModulo), 10);
    // The action presents a share sheet from the invitation, which stays underneath.
    ASSERT_TRUE(window->tap(*invitation->actionButton));
    env.advanceBy(1);
    EXPECT_TRUE(invitation->presentedViewController()) << "the share sheet, from the dialog";
}

// Each case writes the same corrupt value into both open counters, with a modulo of the wrong type
// or out of range. The screen must present nothing, and an engine update afterwards must run
// through without failing.
TEST_F(NoticesTest, CountersOfTheWrongTypeOrOutOfRangeShowNothingAndBreakNothing) {
    const std::vector<std::pair<foundation::PropertyValue, foundation::PropertyValue>> cases = {
        {foundation::PropertyValue(std::string("twelve")), foundation::PropertyValue(std::int64_t{5})},
        {foundation::PropertyValue(std::int64_t{-30}), foundation::PropertyValue(std::int64_t{-1})},
        {foundation::PropertyValue(std::numeric_limits<std::int64_t>::min()), foundation::PropertyValue(std::int64_t{-1})},
        {foundation::PropertyValue(std::numeric_limits<std::int64_t>::max()), foundation::PropertyValue(std::string("x"))},
    };
    for (const auto& [count, modulo] : cases) {
        relaunch();
        auto& defaults = foundation::UserDefaults::standard();
        defaults.set(keys::appOpenCount, count);
        defaults.set(keys::referAFriendModulo, modulo);
        defaults.set(keys::openCountSinceOnboarding, count);
        show();
        EXPECT_FALSE(screen->presentedViewController()) << text();
        update();
        env.advanceBy(1);
    }
}

TEST_F(NoticesTest, TheDiffuserTooltipFollowsTheDetectionAndATapOutsideClosesItUntilItReturns) {
    // The test decides what the detection found, not the camera's frames.
    Core::shared().setDiffuserDetectionEnabled(false);
    show();
    Core::shared().isDiffused = false;
    update();
    EXPECT_FALSE(screen->diffuserButton->isHidden()) << "at once";
    // 25 updates at 0.04 s add up to 1.0 s, still under the 1.5 s delay. The extra 0.6 s brings
    // the total to 1.6 s, and the tooltip appears.
    for (int tick = 0; tick < 25; ++tick) {
        update();
        env.advanceBy(0.04);
    }
    EXPECT_FALSE(contains(text(), "Learn more")) << "not before 1.5 s";
    env.advanceBy(0.6);
    EXPECT_TRUE(contains(text(), "button primaryButton: Learn more")) << text();
    const auto tooltip = screen->diffuserTooltipView->frame();
    const auto button = screen->diffuserButton->frame();
    // A 274 by 120 frame, centred on the button's midX, with its bottom edge on the button's top
    // edge.
    EXPECT_EQ(tooltip, (ui::Rect{button.midX() - 137, button.midY() - 120 - button.height() / 2, 274, 120}));

    // Each round closes the tooltip with a tap outside it, then needs an update plus 1.6 s for it
    // to return.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(window->tap(ui::Point{20, 400}));  // anywhere but the tooltip and the button
        env.drain();
        EXPECT_FALSE(contains(text(), "Learn more")) << text();
        update();
        env.advanceBy(1.6);
        EXPECT_TRUE(contains(text(), "Learn more")) << "back 1.5 s later\n" << text();
    }
    // After four showings the view still has a single tap recogniser, so showings must not add one
    // each.
    EXPECT_EQ(tapRecognizersOnTheScreen(), 1u) << "one recogniser for every showing";

    // Tapping the button hides an open tooltip. A second tap shows it again without the 1.5 s
    // delay.
    ASSERT_TRUE(window->tap(*screen->diffuserButton));
    env.drain();
    EXPECT_FALSE(contains(text(), "Learn more")) << "the button toggles it";
    ASSERT_TRUE(window->tap(*screen->diffuserButton));
    env.drain();
    EXPECT_TRUE(contains(text(), "Learn more")) << "at once, not after 1.5 s";

    // No detection result hides the button, and the tooltip stays away even after 2 s.
    Core::shared().isDiffused = std::nullopt;
    update();
    env.advanceBy(2);
    EXPECT_TRUE(screen->diffuserButton->isHidden());
    EXPECT_FALSE(contains(text(), "Learn more")) << "no result yet: nothing";
}

// The first case meets every condition. Each other case breaks exactly one, and the tooltip and
// the info button's sprinkle must then both stay away.
TEST_F(NoticesTest, TheGuidesTooltipNeedsEveryConditionAndTheTouchLockTakesItAway) {
    struct Case {
        const char* name;
        std::function<void(MainViewController&)> change;
    };
    const Case cases[] = {
        {"all conditions hold", [](MainViewController&) {}},
        {"first opening after the walkthrough",
         [](MainViewController&) { foundation::UserDefaults::standard().setInteger(keys::openCountSinceOnboarding, 1); }},
        {"touch lock on", [](MainViewController&) { TouchControlService::shared().setTouchesDisabled(true); }},
        {"walkthrough running", [](MainViewController& screen) { screen.currentOnboardingStep = OnboardingStep::TAP_TO_ACTIVATE; }},
        {"carousel open", [](MainViewController& screen) { screen.isLightSourcesHidden = false; }},
        {"information up", [](MainViewController& screen) { screen.measurementInfoView->setAlpha(1); }},
        {"a guide seen", [](MainViewController&) { foundation::UserDefaults::standard().setBool(keys::hasSeenGuides, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a relaunch with the guides unseen, so no earlier case's tooltip
        // or flag carries over.
        relaunch();
        foundation::UserDefaults::standard().setBool(keys::hasSeenGuides, false);
        show();
        // From no tooltip: the screen's updates may have shown one already.
        if (screen->guidesTooltipView) screen->guidesTooltipView->removeFromSuperview();
        // The sprinkle is hidden first, so that check 428 shows whether showGuidesTooltipIfNeeded
        // revealed it.
        screen->infoButtonSprinkle->setHidden(true);
        c.change(*screen);
        screen->showGuidesTooltipIfNeeded();
        const bool expected = std::string(c.name) == "all conditions hold";
        EXPECT_EQ(screen->guidesTooltipView && screen->guidesTooltipView->superview() == screen->view(), expected);
        EXPECT_EQ(!screen->infoButtonSprinkle->isHidden(), expected);
        if (expected) {
            EXPECT_TRUE(contains(text(), "label textLabel: Check out the guides")) << text();
            const auto info = screen->infoButton->frame();
            const auto frame = screen->guidesTooltipView->frame();
            // Placed 12 points to the right of the info button, with its top aligned to the
            // button's and a height of 60.
            EXPECT_EQ(frame.minX(), info.maxX() + 12);
            EXPECT_EQ(frame.minY(), info.minY());
            EXPECT_EQ(frame.height(), 60);
            screen->showGuidesTooltipIfNeeded();
            EXPECT_EQ(screen->guidesTooltipView->superview(), screen->view()) << "one at a time";
        }
        // Undoes the changes the cases make to the touch lock and the screen fields before the
        // next case.
        TouchControlService::shared().setTouchesDisabled(false);
        screen->currentOnboardingStep = OnboardingStep::NOT_ONBOARDING;
        screen->isLightSourcesHidden = true;
    }
}

// The guides tooltip is up first, so the lock can be seen to remove it and keep it away through
// updates.
TEST_F(NoticesTest, TheTouchLockCoversTheScreenUntilAVolumeButtonFromAnyThreadEndsIt) {
    foundation::UserDefaults::standard().setBool(keys::hasSeenGuides, false);
    show();
    update();
    ASSERT_TRUE(screen->guidesTooltipView && screen->guidesTooltipView->superview());

    TouchControlService::shared().setTouchesDisabled(true);
    // Locking the service is not enough here: the overlay follows once this notification is posted
    // and the queue is drained.
    foundation::NotificationCenter::defaultCenter().post(NotificationName::touchesDisabled);
    env.drain();
    auto shown = text();
    EXPECT_TRUE(contains(shown, "label underWaterTopLabel: Touches are switched off")) << shown;
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    EXPECT_FALSE(screen->guidesTooltipView->superview()) << "the tooltip goes";
    EXPECT_FALSE(screen->infoButtonSprinkle->isHidden()) << "the sprinkle stays";
    update();
    EXPECT_FALSE(screen->guidesTooltipView->superview()) << "and stays away under the lock";

    // The audio session reports the volume change on a thread of its own.
    std::thread volume([] { TouchControlService::shared().volumeChanged(); });
    volume.join();
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled()) << "applied on the main queue only";
    // Draining runs the work queued for the main queue. Only after it does interaction return and
    // the overlay text go.
    env.drain();
    shown = text();
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    EXPECT_FALSE(contains(shown, "underWater")) << shown;
}

}  // namespace
}  // namespace vantelo
