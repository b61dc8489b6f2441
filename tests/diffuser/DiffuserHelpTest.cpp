// The diffuser help as a person goes through it, in virtual time: the notice that a diffuser is
// needed, the two ways to get one, the four pages on making a paper diffuser, and the chain that
// closes them all and lets the main screen measure again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/ui/AnimationRecorder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Layer.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/diffuser/DiffuserContentViewController.h"
#include "vantelo/diffuser/DiffuserInstructionsPageViewController.h"
#include "vantelo/diffuser/DiffuserInstructionsViewController.h"
#include "vantelo/diffuser/DiffuserRequiredViewController.h"
#include "vantelo/diffuser/DiffuserStoryboard.h"
#include "vantelo/diffuser/GetDiffuserViewController.h"
#include "vantelo/guides/GuidesStoryboard.h"
#include "vantelo/guides/ModalWebviewViewController.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/MainViewController.h"
#include "vantelo/main/ReturnedToMainDelegate.h"
#include "vantelo/measure/Core.h"
#include "vantelo/support/AppState.h"
#include "vantelo/support/SettingsKeys.h"
#include "platform/foundation/UserDefaults.h"

namespace vantelo {
namespace {

using foundation::localized;
using Direction = ui::PageViewController::NavigationDirection;

// Substring test; an empty part matches any text.
bool helpLineContains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Stands for the main screen: it counts how often a closing screen told it to show the hold state.
class MainScreenStandIn : public ui::ViewController, public ReturnedToMainDelegate {
public:
    // A closing help screen calls this. The count lets the tests see whether it happened and how
    // often.
    void updateHoldState() override { ++holdStateUpdates; }
    int holdStateUpdates = 0;
};

class DiffuserHelpTest : public ::testing::Test {
protected:
    // The default argument keeps the fixture default-constructible, which TEST_F needs;
    // ShortScreenDiffuserHelpTest passes 650.
    explicit DiffuserHelpTest(double height = 844) {
        installInterfaceExtensions();
        registerInterfaceFiles();
        registerDiffuserStoryboard();
        // Set before the window is made, since the window takes the screen's bounds.
        ui::Screen::main().setBounds({0, 0, 390, height});
        main = std::make_shared<MainScreenStandIn>();
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->setRootViewController(main);
        window->makeKeyAndVisible();
        env.drain();
        // Cleared after the window has settled, so each test starts with measuring running and can
        // see the notice pause it.
        Core::shared().onHold = false;
    }
    ~DiffuserHelpTest() override {
        // Dismisses whatever chain is still up, without animation, and lets a virtual second pass
        // before the window drops its root.
        if (main->presentedViewController()) main->dismiss(false);
        env.advanceBy(1);
        window->setRootViewController(nullptr);
        main.reset();
        window.reset();
        env.drain();
    }

    // The notice, as the main screen opens it (with itself as delegate) or the detection
    // confirmation does (without).
    std::shared_ptr<DiffuserRequiredViewController> openRequired(bool fromMain = true) {
        auto required = ui::Storyboard::named("Diffuser")->instantiate<DiffuserRequiredViewController>("DiffuserRequiredViewController");
        // Passed as a weak pointer, so the notice does not keep the main screen alive. Without it,
        // the notice has no one to tell when it closes.
        if (fromMain) required->setMainViewDelegate(std::weak_ptr<ReturnedToMainDelegate>(main));
        main->present(required, true);
        env.advanceBy(1);
        return required;
    }
    // Null when nothing is presented or when the presented screen is of another type.
    template <typename T>
    std::shared_ptr<T> presentedBy(const ui::ViewController& screen) const {
        return std::dynamic_pointer_cast<T>(screen.presentedViewController());
    }
    // The instructions, opened from the notice's offer as the main screen opens it.
    std::shared_ptr<DiffuserInstructionsViewController> openInstructions() {
        // Walks from the main screen to the notice, the get-diffuser screen and the instructions
        // by calling the open methods instead of tapping. Returns null if the get-diffuser step
        // presented nothing.
        auto required = openRequired();
        required->openGetDiffuser();
        env.advanceBy(1);
        auto getDiffuser = presentedBy<GetDiffuserViewController>(*required);
        if (!getDiffuser) return nullptr;
        getDiffuser->openDiffuserInstructions();
        env.advanceBy(1);
        return presentedBy<DiffuserInstructionsViewController>(*getDiffuser);
    }
    void tap(const ui::View& view) {
        // A tap that no view takes fails here and returns from this helper only.
        ASSERT_TRUE(window->tap(view));
        env.advanceBy(1);
    }
    int tracked(const std::string& event) const {
        int count = 0;
        // Substring count, so an event name contained in a longer one also counts that event's
        // lines.
        for (const auto& line : env.logLines()) count += helpLineContains(line, "-> EVENT: " + event) ? 1 : 0;
        return count;
    }
    std::string text() const { return ui::textSnapshot(*window); }

    test::TestEnvironment env;
    std::shared_ptr<MainScreenStandIn> main;
    std::shared_ptr<ui::Window> window;
};

TEST_F(DiffuserHelpTest, DoneOnTheLastPageClosesTheWholeChainAndResumesMeasuringOnce) {
    auto required = openRequired();
    // Presenting the notice puts the core on hold.
    EXPECT_TRUE(Core::shared().onHold) << "measuring pauses while the notice is up";
    auto shown = text();
    // Three lines the notice must show, looked up in the text dump.
    for (const std::string& line : {"label headingLabel: " + localized("diffuser_required.heading.label"),
                                    "button getDiffuserButton: " + localized("diffuser_required.get_diffuser.button"),
                                    "button learnMoreButton: " + localized("generic.learn_more.button")}) {
        EXPECT_TRUE(helpLineContains(shown, line)) << line << " in\n" << shown;
    }

    tap(*required->getDiffuserButton);
    auto getDiffuser = presentedBy<GetDiffuserViewController>(*required);
    ASSERT_TRUE(getDiffuser);
    // Presenting a screen over the notice neither calls the delegate nor lifts the hold.
    EXPECT_EQ(main->holdStateUpdates, 0) << "presenting over the notice resumes nothing";
    EXPECT_TRUE(Core::shared().onHold);

    tap(*getDiffuser->paperButton);
    auto instructions = presentedBy<DiffuserInstructionsViewController>(*getDiffuser);
    ASSERT_TRUE(instructions);
    // Pages 0 to 2 show Next, and each tap moves one page on.
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(instructions->diffuserPageViewController->currentIndex, page);
        EXPECT_TRUE(helpLineContains(text(), "button nextButton: " + localized("generic.next.button"))) << text();
        tap(*instructions->nextButton);
    }
    EXPECT_EQ(instructions->diffuserPageViewController->currentIndex, 3);
    EXPECT_TRUE(helpLineContains(text(), "button nextButton: " + localized("generic.done.button"))) << text();
    EXPECT_TRUE(helpLineContains(text(), "label headingLabel: " + localized("diffuser_detection.heading"))) << text();
    // The page on screen is the first controller the page controller shows; it carries the last
    // step's picture.
    auto lastPage = std::dynamic_pointer_cast<DiffuserContentViewController>(
        instructions->diffuserPageViewController->viewControllers().front());
    ASSERT_TRUE(lastPage);
    ASSERT_TRUE(lastPage->contentImageView->image());
    EXPECT_EQ(lastPage->contentImageView->image()->name(), "diffuser-step-3");

    // Done on the last page closes the whole chain. Two more seconds on top of the tap's one let
    // the stacked dismissals finish.
    tap(*instructions->nextButton);
    env.advanceBy(2);
    EXPECT_FALSE(main->presentedViewController()) << text();
    // Only the root is left in the chain.
    EXPECT_EQ(window->presentationChain().size(), 1u);
    // The delegate is called once, the hold is lifted and the idle timer is disabled.
    EXPECT_EQ(main->holdStateUpdates, 1) << "told exactly once";
    EXPECT_FALSE(Core::shared().onHold) << "measuring again";
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
}

// The pages keep between the close button and the page indicator, the indicator and the button
// above the safe area's bottom, and the picture gives up height as the pages lose it, whichever
// safe area the screen's view has when it lays out: a home indicator's bottom as well as none.
TEST_F(DiffuserHelpTest, ThePagesAndTheirPicturesFollowAChangeOfTheirViewsSafeArea) {
    auto instructions = openInstructions();
    ASSERT_TRUE(instructions);
    const ui::View& view = *instructions->view();
    // The view that holds the page controller's view.
    const ui::View& container = *instructions->diffuserPageViewController->view()->superview();
    // Three safe areas: a status bar with no bottom inset, then two with a taller top and a home
    // indicator.
    for (const ui::EdgeInsets insets : {ui::EdgeInsets{20, 0, 0, 0}, ui::EdgeInsets{59, 0, 34, 0}, ui::EdgeInsets{47, 0, 21, 0}}) {
        window->setSafeAreaInsets(insets);
        env.drain();
        // Read from the instructions' own view, since its safe area is what the layout uses.
        const ui::EdgeInsets safe = view.safeAreaInsets();
        const double bottom = view.bounds().maxY() - safe.bottom;
        // 76 at a 20-point status bar, plus the inset beyond 20: 76, 115 and 103.
        EXPECT_EQ(container.frame().minY(), 76 + std::max(0.0, safe.top - 20)) << insets.top;
        // Measured up from the safe area's bottom. With 34 at the bottom, that bottom is 810, so
        // the pages end at 670, the indicator starts at 678 and the button at 718.
        EXPECT_DOUBLE_EQ(container.frame().maxY(), bottom - 140) << insets.bottom;
        EXPECT_DOUBLE_EQ(instructions->pageControl->frame().minY(), bottom - 132) << insets.bottom;
        EXPECT_DOUBLE_EQ(instructions->nextButton->frame().minY(), bottom - 92) << insets.bottom;
        auto page = std::dynamic_pointer_cast<DiffuserContentViewController>(
            instructions->diffuserPageViewController->viewControllers().front());
        ASSERT_TRUE(page);
        const double height = container.bounds().height();
        EXPECT_DOUBLE_EQ(page->view()->frame().height(), height) << insets.bottom;
        // The picture takes the page height less 216, kept between 80 and 160. The 59/34 pass
        // gives 670 - 115 = 555, and 555 - 216 = 339 is clamped to 160. The lower bound of 80
        // applies only to pages shorter than 296.
        EXPECT_DOUBLE_EQ(page->contentImageView->frame().height(), std::clamp(height - 216, 80.0, 160.0)) << insets.bottom;
        // The text reaches the page's bottom edge.
        EXPECT_DOUBLE_EQ(page->textLabel->frame().maxY(), height) << insets.bottom;
    }
}

TEST_F(DiffuserHelpTest, WithTheHoldLatchedTheChainClosesButMeasuringStaysPaused) {
    // With the hold latched, closing still calls the delegate but the core stays on hold.
    AppState::setHoldLatched(true);
    auto instructions = openInstructions();
    ASSERT_TRUE(instructions);
    // Jumps to the last page by setting the index instead of tapping three times.
    instructions->diffuserPageViewController->currentIndex = 3;
    tap(*instructions->nextButton);
    env.advanceBy(2);
    EXPECT_FALSE(main->presentedViewController());
    EXPECT_EQ(main->holdStateUpdates, 1);
    EXPECT_TRUE(Core::shared().onHold);
    // Clears the latch set at the start.
    AppState::setHoldLatched(false);
}

TEST_F(DiffuserHelpTest, OpenedWithoutTheMainScreenClosingResumesNothing) {
    // Opened without a delegate, as the detection confirmation opens it.
    auto required = openRequired(false);
    // Any view can be passed as the sender; here it is the learn-more button.
    required->closeButtonTapped(*required->learnMoreButton);
    env.advanceBy(1);
    EXPECT_FALSE(main->presentedViewController());
    EXPECT_EQ(main->holdStateUpdates, 0);
    EXPECT_TRUE(Core::shared().onHold) << "the screen below keeps measuring paused";
}

TEST_F(DiffuserHelpTest, LearnMoreOpensTheDiffuserGuideWhichResumesNothingWhenItCloses) {
    // The guide comes from the guides storyboard, which the fixture does not register.
    registerGuidesStoryboard();
    auto required = openRequired();
    tap(*required->learnMoreButton);
    auto guide = presentedBy<ModalWebviewViewController>(*required);
    ASSERT_TRUE(guide);
    // The guide opens at the diffuser-required entry.
    EXPECT_EQ(guide->initialGuide, Guide::DIFFUSER_REQUIRED);
    EXPECT_FALSE(guide->mainViewDelegate.lock()) << "only the main screen hands itself to the guides";
    // Closing the guide returns to the notice, which still holds.
    guide->dismiss(false);
    env.advanceBy(1);
    EXPECT_EQ(main->holdStateUpdates, 0);
    EXPECT_TRUE(Core::shared().onHold) << "the notice below keeps measuring paused";
}

TEST_F(DiffuserHelpTest, ClosingTheGetDiffuserScreenReturnsToTheNoticeStillPaused) {
    auto required = openRequired();
    tap(*required->getDiffuserButton);
    auto getDiffuser = presentedBy<GetDiffuserViewController>(*required);
    ASSERT_TRUE(getDiffuser);
    // The accessory button is passed as the sender; only the get-diffuser screen closes.
    getDiffuser->closeButtonTapped(*getDiffuser->accessoryButton);
    env.advanceBy(1);
    // The notice is still presented by the main screen, with nothing over it.
    EXPECT_EQ(main->presentedViewController(), required);
    EXPECT_FALSE(required->presentedViewController());
    EXPECT_EQ(main->holdStateUpdates, 0);
    EXPECT_TRUE(Core::shared().onHold);
    // Counted once, although the notice reappeared when the get-diffuser screen closed.
    EXPECT_EQ(tracked("Diffuser Required Screen displayed"), 1) << "once per load, not per appearance";
}

TEST_F(DiffuserHelpTest, TheGetDiffuserCardsListTheirBenefitsAndThePaperCanComeFirst) {
    // Both orders of the two cards.
    for (bool paperOnTop : {false, true}) {
        SCOPED_TRACE(paperOnTop);
        auto getDiffuser = ui::Storyboard::named("Diffuser")->instantiate<GetDiffuserViewController>("GetDiffuserViewController");
        // Set before presenting, so the order is in place when the view loads.
        getDiffuser->showPaperOnTop = paperOnTop;
        main->present(getDiffuser, true);
        env.advanceBy(1);
        // Both cards, each once, the first at the stack's top and the second below it.
        const auto& cards = getDiffuser->optionsStackView->arrangedSubviews();
        const auto paper = getDiffuser->paperCard.get();
        const auto accessory = getDiffuser->accessoryCard.get();
        const std::vector<std::shared_ptr<ui::View>> order =
            paperOnTop ? std::vector<std::shared_ptr<ui::View>>{paper, accessory}
                       : std::vector<std::shared_ptr<ui::View>>{accessory, paper};
        ASSERT_EQ(cards, order);
        // Lays out the stack so the frames read below are final.
        getDiffuser->optionsStackView->layoutIfNeeded();
        EXPECT_EQ(order[0]->frame().minY(), 0);
        // The second card sits one spacing below the first.
        EXPECT_EQ(order[1]->frame().minY(), order[0]->frame().maxY() + getDiffuser->optionsStackView->spacing());
        // In both orders the accessory card stays in the stack and visible.
        EXPECT_EQ(accessory->superview(), getDiffuser->optionsStackView.get());
        EXPECT_FALSE(accessory->isHidden());

        // Joins the first label of each benefit row, its mark; a row with no text adds nothing.
        auto marks = [](const ui::StackView& stack) {
            std::string made;
            for (const auto& row : stack.arrangedSubviews()) made += std::dynamic_pointer_cast<ui::Label>(row->subviews()[0])->text().value_or("");
            return made;
        };
        EXPECT_EQ(marks(*getDiffuser->accessoryBenefitStack), "✅✅✅✅");
        // The accessory ticks all four benefits; the paper misses the first three.
        EXPECT_EQ(marks(*getDiffuser->paperBenefitStack), "❌❌❌✅");
        auto firstRow = getDiffuser->paperBenefitStack->arrangedSubviews().front();
        // The second subview of a row holds its benefit text.
        EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(firstRow->subviews()[1])->text(), localized("get_diffuser.paper.feature1"));
        EXPECT_EQ(getDiffuser->paperButton->layer().borderColor(), ui::Color::named("color-text-button-secondary"));

        // The accessory opens the brand's shop and the screen stays.
        const auto opened = ui::Application::shared().openedURLs().size();
        tap(*getDiffuser->accessoryButton);
        ASSERT_EQ(ui::Application::shared().openedURLs().size(), opened + 1);
        const auto& url = ui::Application::shared().openedURLs().back();
        EXPECT_TRUE(helpLineContains(url, "/diffuser/")) << url;
        EXPECT_TRUE(helpLineContains(url, "utm_campaign=get-diffuser-screen")) << url;
        // The shop opens outside the app and the screen stays presented.
        EXPECT_EQ(main->presentedViewController(), getDiffuser);
        main->dismiss(true);
        env.advanceBy(1);
    }
    // One press and one display per pass, over two passes.
    EXPECT_EQ(tracked("Get Accessory pressed"), 2);
    EXPECT_EQ(tracked("Get Diffuser Screen displayed"), 2);
}

TEST_F(DiffuserHelpTest, SwipingTurnsThePagesAndFlipsTheButtonOnlyWhenItsTitleChanges) {
    auto instructions =
        ui::Storyboard::named("Diffuser")->instantiate<DiffuserInstructionsViewController>("DiffuserInstructionsViewController");
    main->present(instructions, true);
    env.advanceBy(1);
    auto pager = instructions->diffuserPageViewController;
    ASSERT_TRUE(pager);
    // The instructions log their event once, when presented directly from the main screen.
    EXPECT_EQ(tracked("View Diffuser Instructions pressed"), 1);
    // Pages exist only for indices 0 to 3.
    EXPECT_FALSE(pager->makeInstructionsPage(-1));
    EXPECT_FALSE(pager->makeInstructionsPage(4));

    const auto flips = [&] {
        int count = 0;
        for (const auto& record : ui::AnimationRecorder::shared().records()) {
            // Bits 20 to 22 of the options hold the transition. Only flips from top or bottom
            // count, so other recorded animations are ignored.
            const unsigned transition = record.options & (7u << 20);
            count += transition == ui::AnimationOptions::transitionFlipFromTop ||
                     transition == ui::AnimationOptions::transitionFlipFromBottom;
        }
        return count;
    };
    const int before = flips();
    // From page 0 to 1; the page indicator follows.
    ASSERT_TRUE(pager->swipe(Direction::forward));
    env.advanceBy(1);
    EXPECT_EQ(pager->currentIndex, 1);
    EXPECT_EQ(instructions->pageControl->currentPage(), 1);
    EXPECT_EQ(flips(), before) << "Next stays Next without a flip";

    // An abandoned swipe changes nothing.
    pager->beginSwipe(Direction::forward);
    // A swipe that is begun and then cancelled leaves the index at 1.
    pager->endSwipe(false);
    env.advanceBy(1);
    EXPECT_EQ(pager->currentIndex, 1);

    ASSERT_TRUE(pager->swipe(Direction::forward));
    ASSERT_TRUE(pager->swipe(Direction::forward));
    env.advanceBy(1);
    EXPECT_EQ(pager->currentIndex, 3);
    // Two more swipes reach the last page, and its button reads Done.
    EXPECT_EQ(instructions->nextButton->title(ui::ControlState::normal), localized("generic.done.button"));
    // There is no page after the last, so the swipe reports false.
    EXPECT_FALSE(pager->swipe(Direction::forward)) << "no page after the last";

    ASSERT_TRUE(pager->swipe(Direction::reverse));
    env.advanceBy(1);
    EXPECT_EQ(pager->currentIndex, 2);
    EXPECT_EQ(instructions->nextButton->title(ui::ControlState::normal), localized("generic.next.button"));
    // Two flips: Next to Done, then Done back to Next. The swipe to page 1 flipped nothing.
    EXPECT_EQ(flips(), before + 2) << "to Done and back to Next";

    // Done without a screen below closes only the instructions.
    pager->currentIndex = 3;
    tap(*instructions->nextButton);
    // With nothing below the instructions, Done leaves the main screen bare.
    EXPECT_FALSE(main->presentedViewController());
}

// The real main screen opens the notice from its diffuser tooltip and measures again when it closes.
TEST_F(DiffuserHelpTest, TheMainScreensTooltipOpensTheNoticeAsItsDelegate) {
    auto& defaults = foundation::UserDefaults::standard();
    // Both flags are set before the real main screen is made and shown.
    defaults.setBool(SettingsKey::hasAcceptedTerms, true);
    defaults.setBool(SettingsKey::hasViewedWalkthrough, true);
    auto mainScreen = ui::Storyboard::named("Main")->instantiate<MainViewController>("MainViewController");
    window->setRootViewController(mainScreen);
    env.drain();

    mainScreen->tooltipPrimaryButtonTapped();
    env.advanceBy(1);
    auto required = presentedBy<DiffuserRequiredViewController>(*mainScreen);
    ASSERT_TRUE(required);
    // The delegate is the main screen itself. Both sides are compared as ReturnedToMainDelegate
    // pointers, so both get the same base-class address.
    EXPECT_EQ(required->mainViewDelegate.lock().get(), static_cast<ReturnedToMainDelegate*>(mainScreen.get()));
    EXPECT_TRUE(Core::shared().onHold);
    std::shared_ptr<ui::View> close;
    // Depth-first search by outlet name. A generic lambda cannot name itself, so it receives
    // itself as self; if several views match, the last one found wins.
    auto find = [&](auto&& self, const std::shared_ptr<ui::View>& view) -> void {
        if (view->outletName() == "closeButton") close = view;
        for (const auto& child : view->subviews()) self(self, child);
    };
    find(find, required->view());
    ASSERT_TRUE(close);
    // Closing a notice opened by the main screen lifts the hold.
    tap(*close);
    env.advanceBy(1);
    EXPECT_FALSE(mainScreen->presentedViewController());
    EXPECT_FALSE(Core::shared().onHold) << "measuring again";
    window->setRootViewController(main);
    env.drain();
}

TEST(DiffuserInstructionsTextTest, EveryMarkerBecomesTheRecommendedIcon) {
    // A plain TEST has no fixture, so the environment is made here.
    test::TestEnvironment env;
    struct Case {
        std::string text;
        std::vector<std::string> runs;  // "*" for the icon
    };
    // Each "(!)" becomes one icon attachment. The text around the markers keeps its order,
    // including an empty part before or after a marker.
    const Case cases[] = {
        {"abc", {"abc"}},
        {"(!)a", {"", "*", "a"}},
        {"a(!)b(!)", {"a", "*", "b", "*", ""}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto made = DiffuserInstructionsPageViewController::attributedInstructionsText(c.text);
        std::vector<std::string> runs;
        std::string plain;
        for (const auto& run : made.runs()) {
            if (run.attributes.attachment) {
                // A 16 by 16 icon set 2 points below the baseline.
                EXPECT_EQ(run.attributes.attachment->bounds, (ui::Rect{0, -2, 16, 16}));
                ASSERT_TRUE(run.attributes.attachment->image);
                EXPECT_EQ(run.attributes.attachment->image->name(), "diffuser-recommended");
                runs.push_back("*");
            } else {
                runs.push_back(run.text);
            }
        }
        // Adjacent plain parts may be kept as one run; compare what is shown in order.
        std::string shown, expected;
        // Empty parts are dropped and each kept part ends with a bar. So {"", "*", "a"} becomes
        // "*|a|", and the empty text gives "" on both sides.
        for (const auto& r : runs) shown += r.empty() ? "" : r + "|";
        for (const auto& r : c.runs) expected += r.empty() ? "" : r + "|";
        EXPECT_EQ(shown, expected);
    }
}

class ShortScreenDiffuserHelpTest : public DiffuserHelpTest {
protected:
    // A 650-point-tall screen, below the 700-point limit.
    ShortScreenDiffuserHelpTest() : DiffuserHelpTest(650) {}
};

TEST_F(ShortScreenDiffuserHelpTest, TheNoticesPictureMovesUpOnAScreenShorterThan700Points) {
    auto required = openRequired();
    // Below 700 points the constraint takes the short-screen constant, -48.
    EXPECT_EQ(required->imageConstraintBottom->constant(), DiffuserRequiredViewController::SHORT_SCREEN_IMAGE_BOTTOM);
    EXPECT_EQ(required->imageConstraintBottom->constant(), -48);
}

TEST_F(DiffuserHelpTest, TheNoticesPictureKeepsItsPlaceOnA700PointScreen) {
    // With the 650-point case, this shows that exactly 700 keeps the constant at 0, so only
    // heights below 700 move the picture.
    ui::Screen::main().setBounds({0, 0, 390, 700});
    auto required = openRequired();
    EXPECT_EQ(required->imageConstraintBottom->constant(), 0);
}

}  // namespace
}  // namespace vantelo
