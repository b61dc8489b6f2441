// The presentation and appearance rules of platform/ui/README.md, one test (or table) each.
#include <gtest/gtest.h>

#include <array>

#include "platform/foundation/RecentRecords.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AnimationRecorder.h"
#include "platform/ui/Application.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PresentationRecorder.h"
#include "platform/ui/TabBarController.h"
#include "tests/support/HeapPeak.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::ModalPresentationStyle;
using Strings = std::vector<std::string>;

// The fixture adds nothing to UiTest: every test uses its controller(), show(), log, takeLog() and
// env helpers, and each logged entry is prefixed with the name given to controller().
class PresentationTest : public UiTest {};

TEST_F(PresentationTest, ViewLoadsLazilyOnFirstAccessAndOnlyOnce) {
    auto screen = controller("A");
    EXPECT_FALSE(screen->isViewLoaded());
    EXPECT_TRUE(log->empty());
    // The view is built on the first view() call and the second call returns the same object, so
    // the log holds a single "A.load" entry.
    auto view = screen->view();
    EXPECT_EQ(screen->view(), view);
    EXPECT_EQ(takeLog(), Strings{"A.load"});
    EXPECT_EQ(view->owningViewController(), screen);
}

TEST_F(PresentationTest, FullScreenPresentationMakesThePresenterDisappearAndComeBack) {
    auto root = controller("Root");
    auto window = show(root);
    auto modal = controller("Modal");
    modal->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    bool completed = false;
    root->present(modal, true, [&] { completed = true; });
    // present() loads the modal's view first and then sends both will-callbacks at once, before
    // any animation has run.
    EXPECT_EQ(takeLog(), (Strings{"Modal.load", "Root.willDisappear", "Modal.willAppear"}));
    EXPECT_FALSE(completed);
    // Draining runs the animated transition, so the did-callbacks and the completion block only
    // arrive here.
    env.drain();
    EXPECT_EQ(takeLog(), (Strings{"Modal.didAppear", "Root.didDisappear"}));
    EXPECT_TRUE(completed);
    EXPECT_EQ(root->viewIfLoaded()->window(), nullptr) << "a full-screen presentation removes what lies below";

    // The modal dismisses itself, and the "(dismissed)" suffix marks a willDisappear caused by
    // dismissal rather than by being covered.
    modal->dismiss(true);
    EXPECT_EQ(takeLog(), (Strings{"Modal.willDisappear(dismissed)", "Root.willAppear"}));
    env.drain();
    EXPECT_EQ(takeLog(), (Strings{"Modal.didDisappear", "Root.didAppear"}));
    EXPECT_EQ(root->viewIfLoaded()->window(), window);
}

TEST_F(PresentationTest, OtherStylesLeaveThePresenterAlone) {
    // Each style gets a fresh root and window, so the log holds only this iteration's entries, and
    // the style's integer value names a failing iteration.
    for (auto style : {ModalPresentationStyle::automatic, ModalPresentationStyle::pageSheet,
                       ModalPresentationStyle::formSheet, ModalPresentationStyle::popover,
                       ModalPresentationStyle::overFullScreen, ModalPresentationStyle::overCurrentContext}) {
        auto root = controller("Root");
        auto window = show(root);
        auto modal = controller("Modal");
        modal->setModalPresentationStyle(style);
        root->present(modal, true);
        env.drain();
        // dismiss on the presenter closes what it presents, and the root never appears in the log
        // because its view stays in the window throughout.
        root->dismiss(true);
        env.drain();
        EXPECT_EQ(takeLog(), (Strings{"Modal.load", "Modal.willAppear", "Modal.didAppear",
                                      "Modal.willDisappear(dismissed)", "Modal.didDisappear"}))
            << static_cast<int>(style);
        EXPECT_EQ(root->viewIfLoaded()->window(), window);
    }
}

// A sheet hangs 10 points below the window's top safe-area inset as it is now: a status bar that
// grows moves the sheets shown, and a full-screen one still fills the window.
TEST_F(PresentationTest, PresentedScreensTakeTheirPlacesAgainWhenTheSafeAreaChanges) {
    auto root = controller("Root");
    auto window = show(root);
    // The sheet is presented under a 20-point inset, and the loop then checks that its frame
    // follows each later inset.
    window->setSafeAreaInsets({20, 0, 0, 0});
    auto sheet = controller("Sheet");
    sheet->setModalPresentationStyle(ModalPresentationStyle::pageSheet);
    root->present(sheet, false);
    env.drain();
    auto cover = controller("Cover");
    cover->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
    sheet->present(cover, false);
    env.drain();
    const ui::Rect bounds = window->bounds();
    // For top 40 the sheet's frame starts at y 50 and is 50 points shorter than the window, while
    // the cover stays equal to the window's bounds at every value.
    for (const double top : {40.0, 47.0, 20.0}) {
        window->setSafeAreaInsets({top, 0, 0, 0});
        env.drain();
        EXPECT_EQ(sheet->view()->frame(), (ui::Rect{0, top + 10, bounds.width(), bounds.height() - top - 10})) << top;
        EXPECT_EQ(cover->view()->frame(), bounds) << top;
    }
    // Dismissing on the root closes both the sheet and the cover stacked above it.
    root->dismiss(false);
    env.drain();
}

TEST_F(PresentationTest, AnAlertLeavesThePresenterAlone) {
    auto root = controller("Root");
    auto window = show(root);
    // The alert is not one of the logging controllers, so any entry in the log could only come
    // from the root.
    auto alert = ui::AlertController::make("Title", "Message", ui::AlertController::Style::alert);
    alert->addAction(ui::AlertAction::make("OK", ui::AlertAction::Style::defaultStyle));
    root->present(alert, true);
    env.drain();
    // Tapping the action must succeed, and it also closes the alert, which is why the root
    // presents nothing afterwards.
    ASSERT_TRUE(alert->tapAction("OK"));
    env.drain();
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(PresentationTest, DismissedScreenWillDisappearInsideDismissAndThePresenterDidAppearLater) {
    // A screen that stores a flag right after dismissing itself must not be shown again by a
    // presenter that decides in viewDidAppear.
    struct Presenter : LoggingController {
        using LoggingController::LoggingController;
        // The flag is read at the moment viewDidAppear runs, and the optional tells "not called
        // yet" apart from a false flag.
        void viewDidAppear(bool animated) override {
            LoggingController::viewDidAppear(animated);
            flagSeenOnAppear = flag;
        }
        bool flag = false;
        std::optional<bool> flagSeenOnAppear;
    };
    auto root = std::make_shared<Presenter>("Root", log);
    show(root);
    auto terms = controller("Terms");
    terms->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    root->present(terms, true);
    env.drain();
    // This clears the value left by the first appearance, so only the viewDidAppear that follows
    // the dismissal can set it again.
    root->flagSeenOnAppear.reset();
    takeLog();

    terms->dismiss(true);
    // While the animation runs, the presenter already reports nothing presented, but the closing
    // screen keeps its link to the presenter.
    EXPECT_TRUE(terms->isBeingDismissed());
    EXPECT_EQ(root->presentedViewController(), nullptr) << "cleared at once";
    EXPECT_EQ(terms->presentingViewController(), root) << "kept while it closes";
    // The flag is set after dismiss() has returned but before the drain, so viewDidAppear must see
    // true; if it ran inside dismiss() it would see false.
    root->flag = true;  // what the screen does right after dismiss
    EXPECT_FALSE(root->flagSeenOnAppear.has_value());
    env.drain();
    EXPECT_EQ(root->flagSeenOnAppear, true);
    EXPECT_FALSE(terms->isBeingDismissed());
    EXPECT_EQ(terms->presentingViewController(), nullptr);
}

TEST_F(PresentationTest, DismissOnAPresenterClosesWhatItPresentsAndEverythingAbove) {
    auto root = controller("Root");
    show(root);
    auto a = controller("A");
    auto b = controller("B");
    root->present(a, true);
    env.drain();
    a->present(b, true);
    env.drain();
    takeLog();
    bool done = false;
    // The top screen gets its willDisappear first, and both will-callbacks come inside the call,
    // while the completion waits for the drain.
    root->dismiss(true, [&] { done = true; });
    EXPECT_EQ(takeLog(), (Strings{"B.willDisappear(dismissed)", "A.willDisappear(dismissed)"}));
    env.drain();
    EXPECT_TRUE(done);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(takeLog(), (Strings{"B.didDisappear", "A.didDisappear"}));
}

TEST_F(PresentationTest, ASecondDismissalChainedOnAScreenWhoseChildIsClosingClosesBoth) {
    auto root = controller("Root");
    auto window = show(root);
    auto reference = controller("Reference");
    auto info = controller("Info");
    // The same two controllers are reused for both styles, which works only because each iteration
    // leaves nothing presented.
    for (auto style : {ModalPresentationStyle::fullScreen, ModalPresentationStyle::pageSheet}) {
        reference->setModalPresentationStyle(style);
        info->setModalPresentationStyle(style);
        root->present(reference, true);
        env.drain();
        reference->present(info, true);
        env.drain();
        takeLog();

        // Both dismissals are issued in the same turn, before any drain, so the second one lands
        // on a screen whose child is still closing.
        info->dismiss(true);       // the info screen closes itself ...
        reference->dismiss(true);  // ... and at once asks its owner to close too
        env.drain();
        EXPECT_EQ(root->presentedViewController(), nullptr) << static_cast<int>(style);
        EXPECT_EQ(reference->appearanceState(), ui::AppearanceState::disappeared);
        EXPECT_EQ(info->appearanceState(), ui::AppearanceState::disappeared);
        EXPECT_EQ(root->appearanceState(), ui::AppearanceState::appeared);
        // Only the root is left in the window once both screens have closed.
        EXPECT_EQ(window->visibleControllers().size(), 1u);
    }
}

TEST_F(PresentationTest, PresentingIsRefusedWhileAlreadyPresentingOrOutsideAWindow) {
    auto root = controller("Root");
    show(root);
    auto first = controller("First");
    auto second = controller("Second");
    root->present(first, false);
    // The second request is refused because the first is already presenting: its view is never
    // loaded and a message naming the classes is logged.
    root->present(second, false);
    env.drain();
    EXPECT_EQ(root->presentedViewController(), first);
    EXPECT_FALSE(second->isViewLoaded());
    EXPECT_TRUE(env.logged("Attempt to present LoggingController on LoggingController which is already presenting "
                           "LoggingController"));

    // This controller is never shown in a window, so its present() does nothing and the completion
    // block never runs.
    auto loose = controller("Loose");
    bool completed = false;
    loose->present(controller("X"), false, [&] { completed = true; });
    env.drain();
    EXPECT_EQ(loose->presentedViewController(), nullptr);
    EXPECT_FALSE(completed);
}

TEST_F(PresentationTest, PresentationsAreMadeOnTheOutermostParent) {
    auto root = controller("Root");
    show(root);
    auto child = controller("Child");
    root->addChild(child);
    root->view()->addSubview(child->view());
    child->didMoveToParent(root);
    auto modal = controller("Modal");
    // The child sits inside the root, so the presentation is made by the root; even so, the child
    // still reports the modal as presented.
    child->present(modal, false);
    env.drain();
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_EQ(child->presentedViewController(), modal);
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(ui::PresentationRecorder::shared().last<LoggingController>(), modal);
}

TEST_F(PresentationTest, AppearanceIsForwardedToChildrenInTheParentsView) {
    auto root = controller("Root");
    auto inside = controller("Inside");
    auto outside = controller("Outside");
    root->addChild(inside);
    root->view()->addSubview(inside->view());
    inside->didMoveToParent(root);
    // This child's view is never added to the parent's view, so it gets no appearance callbacks
    // below.
    root->addChild(outside);  // its view is not in the parent's view
    outside->didMoveToParent(root);
    // This clears the load entries made when the parent's view was built, so only appearance
    // entries remain.
    takeLog();
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    env.drain();
    EXPECT_EQ(takeLog(), (Strings{"Root.willAppear", "Inside.willAppear", "Root.didAppear", "Inside.didAppear"}));

    auto late = controller("Late");  // added while the parent is on screen
    root->addChild(late);
    root->view()->addSubview(late->view());
    late->didMoveToParent(root);
    // A child added while the parent is already on screen is loaded and gets both appearance
    // callbacks at once, with no drain needed.
    EXPECT_EQ(takeLog(), (Strings{"Late.load", "Late.willAppear", "Late.didAppear"}));
}

TEST_F(PresentationTest, InteractiveDismissalRespectsModalInPresentation) {
    auto root = controller("Root");
    show(root);
    auto sheet = controller("Sheet");
    root->present(sheet, true);
    env.drain();
    // While modalInPresentation is set, the interactive dismissal is refused and the sheet stays
    // presented.
    sheet->setModalInPresentation(true);
    EXPECT_FALSE(sheet->dismissInteractively());
    sheet->setModalInPresentation(false);
    EXPECT_TRUE(sheet->dismissInteractively());
    env.drain();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(PresentationTest, NavigationAndTabBarControllersShowTheirTopAndSelectedChild) {
    auto first = controller("First");
    auto navigation = std::make_shared<ui::NavigationController>(first);
    show(navigation);
    auto second = controller("Second");
    navigation->pushViewController(second, true);
    // A push sends the will-callbacks and loads the pushed screen's view within the call, and the
    // did-callbacks arrive at the drain.
    EXPECT_EQ(takeLog(), (Strings{"First.willDisappear", "Second.load", "Second.willAppear"}));
    env.drain();
    EXPECT_EQ(takeLog(), (Strings{"First.didDisappear", "Second.didAppear"}));
    EXPECT_EQ(navigation->visibleViewController(), second);
    EXPECT_EQ(second->navigationController(), navigation);
    // popViewController returns the screen it removed, and here all four callbacks are logged
    // together because the drain happens before the log is read.
    EXPECT_EQ(navigation->popViewController(true), second);
    env.drain();
    EXPECT_EQ(takeLog(), (Strings{"Second.willDisappear", "First.willAppear", "Second.didDisappear", "First.didAppear"}));

    auto tabs = std::make_shared<ui::TabBarController>();
    auto one = controller("One");
    auto two = controller("Two");
    // The tab controller is never put in a window, so this only checks which child is selected and
    // that the child links back to its tab controller.
    tabs->setViewControllers({one, two});
    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->selectedViewController(), two);
    EXPECT_EQ(two->tabBarController(), tabs);
}

// A screen closed and let go of is freed, its memory too: the presentation recorder names it
// weakly, and a weak handle on an object made by make_shared keeps the object's whole block.
TEST_F(PresentationTest, AClosedScreenLeavesNeitherItselfNorItsMemoryBehind) {
    struct LargeScreen : ui::ViewController {
        // Each screen holds one mebibyte, so a control block kept alive by a weak handle would
        // clearly show up in the heap figure.
        std::array<char, 1 << 20> contents{};
    };
    auto root = controller("Root");
    auto window = show(root);
    // The baselines are taken after the root is shown, so the root's own objects are not counted.
    const auto controllers = ui::ViewController::liveCount();
    const auto views = ui::View::liveCount();
    const auto heap = HeapPeak::heldNow();
    for (int opening = 0; opening < 3; ++opening) {
        auto screen = std::make_shared<LargeScreen>();
        root->present(screen, true);
        env.drain();
        root->dismiss(true);
        env.drain();
    }
    // The recorder lets go of the handles of screens already freed at the next presentation.
    root->present(controller("Small"), true);
    env.drain();
    root->dismiss(true);
    env.drain();
    EXPECT_EQ(ui::ViewController::liveCount(), controllers);
    EXPECT_EQ(ui::View::liveCount(), views);
    // Where the heap cannot be measured, only the object counts are checked.
    if (HeapPeak::available()) {
        EXPECT_LT(HeapPeak::heldNow(), heap + (1 << 20)) << "less than one closed screen's memory kept";
    }
    const auto& records = ui::PresentationRecorder::shared().records();
    ASSERT_GE(records.size(), 2u);
    // The newest record is the small screen's, so the one before it is the last large screen's,
    // and it still carries the class name after the object is freed.
    EXPECT_EQ(records[records.size() - 2].presented, "LargeScreen") << "still recorded by name";
}

// The recorders serve the tests, but the program records as well, for as long as it runs: each
// keeps its newest records only.
TEST_F(PresentationTest, EveryRecorderKeepsItsNewestRecordsOnly) {
    auto root = controller("Root");
    auto window = show(root);
    auto screen = controller("Screen");
    // Five times the limit makes sure every recorder has to drop old records several times.
    const std::size_t many = 5 * foundation::recentRecordsKept;
    for (std::size_t record = 0; record < many; ++record) {
        // Only the final record is marked animated, so the one kept last can be told apart from
        // the older ones.
        ui::PresentationRecorder::shared().record(root, screen, ModalPresentationStyle::pageSheet, record + 1 == many);
        ui::AnimationRecord animation;
        animation.duration = double(record);
        ui::AnimationRecorder::shared().record(animation);
        ui::HapticEvent haptic;
        haptic.kind = record + 1 == many ? ui::HapticKind::selection : ui::HapticKind::impact;
        ui::HapticRecorder::shared().record(haptic);
        ui::Application::shared().open("https://example.org/" + std::to_string(record));
    }
    env.drain();
    const auto& presentations = ui::PresentationRecorder::shared().records();
    const auto& animations = ui::AnimationRecorder::shared().records();
    const auto& haptics = ui::HapticRecorder::shared().events();
    const auto& addresses = ui::Application::shared().openedURLs();
    // Any count from the limit up to just under twice it is accepted, so a recorder does not have
    // to trim on every new record.
    for (const std::size_t kept : {presentations.size(), animations.size(), haptics.size(), addresses.size()}) {
        EXPECT_GE(kept, foundation::recentRecordsKept);
        EXPECT_LT(kept, 2 * foundation::recentRecordsKept);
    }
    // Each recorder's last entry carries the value given only to the final iteration, which shows
    // that trimming drops the oldest records.
    EXPECT_TRUE(presentations.back().animated) << "the newest is kept";
    EXPECT_EQ(animations.back().duration, double(many - 1));
    EXPECT_EQ(haptics.back().kind, ui::HapticKind::selection);
    EXPECT_EQ(addresses.back(), "https://example.org/" + std::to_string(many - 1));
}

}  // namespace
}  // namespace vantelo::test
