// The presentation and appearance rules of platform/ui/README.md, one test (or table) each.
#include <gtest/gtest.h>

#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PresentationRecorder.h"
#include "platform/ui/TabBarController.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::ModalPresentationStyle;
using Strings = std::vector<std::string>;

class PresentationTest : public UiTest {};

TEST_F(PresentationTest, ViewLoadsLazilyOnFirstAccessAndOnlyOnce) {
    auto screen = controller("A");
    EXPECT_FALSE(screen->isViewLoaded());
    EXPECT_TRUE(log->empty());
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
    EXPECT_EQ(takeLog(), (Strings{"Modal.load", "Root.willDisappear", "Modal.willAppear"}));
    EXPECT_FALSE(completed);
    env.drain();
    EXPECT_EQ(takeLog(), (Strings{"Modal.didAppear", "Root.didDisappear"}));
    EXPECT_TRUE(completed);
    EXPECT_EQ(root->viewIfLoaded()->window(), nullptr) << "a full-screen presentation removes what lies below";

    modal->dismiss(true);
    EXPECT_EQ(takeLog(), (Strings{"Modal.willDisappear(dismissed)", "Root.willAppear"}));
    env.drain();
    EXPECT_EQ(takeLog(), (Strings{"Modal.didDisappear", "Root.didAppear"}));
    EXPECT_EQ(root->viewIfLoaded()->window(), window);
}

TEST_F(PresentationTest, OtherStylesLeaveThePresenterAlone) {
    for (auto style : {ModalPresentationStyle::automatic, ModalPresentationStyle::pageSheet,
                       ModalPresentationStyle::formSheet, ModalPresentationStyle::popover,
                       ModalPresentationStyle::overFullScreen, ModalPresentationStyle::overCurrentContext}) {
        auto root = controller("Root");
        auto window = show(root);
        auto modal = controller("Modal");
        modal->setModalPresentationStyle(style);
        root->present(modal, true);
        env.drain();
        root->dismiss(true);
        env.drain();
        EXPECT_EQ(takeLog(), (Strings{"Modal.load", "Modal.willAppear", "Modal.didAppear",
                                      "Modal.willDisappear(dismissed)", "Modal.didDisappear"}))
            << static_cast<int>(style);
        EXPECT_EQ(root->viewIfLoaded()->window(), window);
    }
}

TEST_F(PresentationTest, AnAlertLeavesThePresenterAlone) {
    auto root = controller("Root");
    auto window = show(root);
    auto alert = ui::AlertController::make("Title", "Message", ui::AlertController::Style::alert);
    alert->addAction(ui::AlertAction::make("OK", ui::AlertAction::Style::defaultStyle));
    root->present(alert, true);
    env.drain();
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
    root->flagSeenOnAppear.reset();
    takeLog();

    terms->dismiss(true);
    EXPECT_TRUE(terms->isBeingDismissed());
    EXPECT_EQ(root->presentedViewController(), nullptr) << "cleared at once";
    EXPECT_EQ(terms->presentingViewController(), root) << "kept while it closes";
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
    for (auto style : {ModalPresentationStyle::fullScreen, ModalPresentationStyle::pageSheet}) {
        reference->setModalPresentationStyle(style);
        info->setModalPresentationStyle(style);
        root->present(reference, true);
        env.drain();
        reference->present(info, true);
        env.drain();
        takeLog();

        info->dismiss(true);       // the info screen closes itself ...
        reference->dismiss(true);  // ... and at once asks its owner to close too
        env.drain();
        EXPECT_EQ(root->presentedViewController(), nullptr) << static_cast<int>(style);
        EXPECT_EQ(reference->appearanceState(), ui::AppearanceState::disappeared);
        EXPECT_EQ(info->appearanceState(), ui::AppearanceState::disappeared);
        EXPECT_EQ(root->appearanceState(), ui::AppearanceState::appeared);
        EXPECT_EQ(window->visibleControllers().size(), 1u);
    }
}

TEST_F(PresentationTest, PresentingIsRefusedWhileAlreadyPresentingOrOutsideAWindow) {
    auto root = controller("Root");
    show(root);
    auto first = controller("First");
    auto second = controller("Second");
    root->present(first, false);
    root->present(second, false);
    env.drain();
    EXPECT_EQ(root->presentedViewController(), first);
    EXPECT_FALSE(second->isViewLoaded());
    EXPECT_TRUE(env.logged("Attempt to present LoggingController on LoggingController which is already presenting "
                           "LoggingController"));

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
    root->addChild(outside);  // its view is not in the parent's view
    outside->didMoveToParent(root);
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
    EXPECT_EQ(takeLog(), (Strings{"Late.load", "Late.willAppear", "Late.didAppear"}));
}

TEST_F(PresentationTest, InteractiveDismissalRespectsModalInPresentation) {
    auto root = controller("Root");
    show(root);
    auto sheet = controller("Sheet");
    root->present(sheet, true);
    env.drain();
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
    EXPECT_EQ(takeLog(), (Strings{"First.willDisappear", "Second.load", "Second.willAppear"}));
    env.drain();
    EXPECT_EQ(takeLog(), (Strings{"First.didDisappear", "Second.didAppear"}));
    EXPECT_EQ(navigation->visibleViewController(), second);
    EXPECT_EQ(second->navigationController(), navigation);
    EXPECT_EQ(navigation->popViewController(true), second);
    env.drain();
    EXPECT_EQ(takeLog(), (Strings{"Second.willDisappear", "First.willAppear", "Second.didDisappear", "First.didAppear"}));

    auto tabs = std::make_shared<ui::TabBarController>();
    auto one = controller("One");
    auto two = controller("Two");
    tabs->setViewControllers({one, two});
    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->selectedViewController(), two);
    EXPECT_EQ(two->tabBarController(), tabs);
}

}  // namespace
}  // namespace vantelo::test
