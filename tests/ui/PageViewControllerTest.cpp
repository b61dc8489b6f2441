/*
 * Checks a page view controller over pages 0 to 3 through a Pager that is its own data source and
 * delegate and makes a new LoggingController, titled with its index, for each request. Tests read
 * the shared log to check the order of appearance callbacks around showing the pager, completed
 * and abandoned swipes, and refusals at either end.
 */
#include <gtest/gtest.h>

#include "platform/ui/PageViewController.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using Direction = ui::PageViewController::NavigationDirection;
using Strings = std::vector<std::string>;

// Pages 0 … 3, a fresh controller for every request.
class Pager : public ui::PageViewController,
              public ui::PageViewControllerDataSource,
              public ui::PageViewControllerDelegate {
public:
    explicit Pager(Log log) : log_(std::move(log)) {}

    std::shared_ptr<LoggingController> page(int index) {
        ++made;
        auto page = std::make_shared<LoggingController>("P" + std::to_string(index), log_);
        page->setTitle(std::to_string(index));
        return page;
    }
    // The index is parsed from the title set in page; nullptr before page 0 or after page 3 is
    // what makes swipes past the ends fail.
    std::shared_ptr<ui::ViewController> viewControllerBefore(ui::PageViewController&, ui::ViewController& p) override {
        const int index = std::stoi(p.title());
        return index > 0 ? page(index - 1) : nullptr;
    }
    std::shared_ptr<ui::ViewController> viewControllerAfter(ui::PageViewController&, ui::ViewController& p) override {
        const int index = std::stoi(p.title());
        return index < 3 ? page(index + 1) : nullptr;
    }
    void didFinishAnimating(ui::PageViewController&, bool, const std::vector<std::shared_ptr<ui::ViewController>>&,
                            bool completed) override {
        // Logs whether the transition finished so tests can tell a completed swipe from an
        // abandoned one.
        log_->push_back(completed ? "completed" : "abandoned");
    }
    void viewDidLoad() override {
        ui::PageViewController::viewDidLoad();
        // shared_from_this needs the pager to be owned by a shared_ptr, as SetUp's make_shared
        // gives; data source and delegate are this same object.
        auto self = std::static_pointer_cast<Pager>(shared_from_this());
        setDataSource(self);
        setDelegate(self);
        // Shows page 0 with animation; the completion logs "set" once it runs.
        setViewControllers({page(0)}, Direction::forward, true, [this](bool) { log_->push_back("set"); });
    }

    // Counts pages made, so tests can see that each turn asks for a new controller.
    int made = 0;

private:
    Log log_;
};

class PageViewControllerTest : public UiTest {
protected:
    void SetUp() override {
        pager = std::make_shared<Pager>(log);
        window = show(pager);
    }
    // Title of the page shown now, the front of viewControllers.
    std::string currentTitle() const { return pager->viewControllers().front()->title(); }

    std::shared_ptr<Pager> pager;
    std::shared_ptr<ui::Window> window;
};

TEST_F(PageViewControllerTest, TheFirstPageAppearsWithThePagerAndTheCompletionRunsLater) {
    auto fresh = std::make_shared<Pager>(log);
    show(fresh);
    EXPECT_EQ(currentTitle(), "0");
    auto window2 = std::make_shared<ui::Window>();
    auto other = std::make_shared<Pager>(log);
    window2->setRootViewController(other);
    window2->makeKeyAndVisible();
    // Before draining only page 0's load and willAppear have run; the "set" completion and
    // didAppear follow once env.drain runs the main queue.
    EXPECT_EQ(takeLog(), (Strings{"P0.load", "P0.willAppear"})) << "the completion waits for the main queue";
    env.drain();
    EXPECT_EQ(takeLog(), (Strings{"set", "P0.didAppear"}));
}

TEST_F(PageViewControllerTest, ACompletedSwipeForwardsAppearanceAndAsksForAFreshPageEachTurn) {
    ASSERT_TRUE(pager->swipe(Direction::forward));
    EXPECT_EQ(takeLog(), (Strings{"P1.load", "P1.willAppear", "P0.willDisappear", "P0.didDisappear", "P1.didAppear",
                                  "completed"}));
    EXPECT_EQ(currentTitle(), "1");
    // After the turn only the incoming page remains a child of the pager.
    EXPECT_EQ(pager->children().size(), 1u);
    const int before = pager->made;
    pager->swipe(Direction::reverse);
    pager->swipe(Direction::forward);
    // Going back to 0 and forward to 1 again makes two new pages instead of reusing the earlier
    // ones.
    EXPECT_EQ(pager->made, before + 2);
}

TEST_F(PageViewControllerTest, AnAbandonedSwipeSendsTheIncomingPageAwayAgain) {
    auto incoming = pager->beginSwipe(Direction::forward);
    ASSERT_NE(incoming, nullptr);
    EXPECT_EQ(takeLog(), (Strings{"P1.load", "P1.willAppear", "P0.willDisappear"}));
    // Abandoning reverses the appearance calls: page 1 leaves, page 0 appears again, and the
    // delegate logs "abandoned".
    pager->endSwipe(false);
    EXPECT_EQ(takeLog(), (Strings{"P1.willDisappear", "P1.didDisappear", "P0.willAppear", "P0.didAppear", "abandoned"}));
    EXPECT_EQ(currentTitle(), "0");
    EXPECT_EQ(incoming->parent(), nullptr);
}

TEST_F(PageViewControllerTest, NoSwipeBeyondTheEnds) {
    // At page 0 the data source returns nullptr, so the swipe fails before any callback is logged.
    EXPECT_FALSE(pager->swipe(Direction::reverse));
    EXPECT_TRUE(takeLog().empty());
    for (int i = 0; i < 3; ++i) pager->swipe(Direction::forward);
    EXPECT_FALSE(pager->swipe(Direction::forward));
    EXPECT_EQ(currentTitle(), "3");
}

}  // namespace
}  // namespace vantelo::test
