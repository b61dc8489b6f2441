#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "tests/support/TestEnvironment.h"

using namespace foundation;

namespace {

struct DispatchQueueTest : ::testing::Test {
    vantelo::test::TestEnvironment env;
};

TEST_F(DispatchQueueTest, AQueueGoneBeforeItsDelayedWorkIsDueIsNotTouchedAndTheWorkIsDropped) {
    bool ran = false;
    auto queue = DispatchQueue::make("short-lived");
    std::weak_ptr<DispatchQueue> weak = queue;
    queue->asyncAfter(1.0, [&] { ran = true; });
    queue.reset();
    EXPECT_TRUE(weak.expired()) << "delayed work does not keep its queue";
    env.advanceBy(2.0);
    env.drain();
    EXPECT_FALSE(ran);
}

TEST_F(DispatchQueueTest, DelayedWorkRunsOnItsQueueOnceDue) {
    auto queue = DispatchQueue::make("delayed");
    std::vector<double> ranAt;
    queue->asyncAfter(1.0, [&] { ranAt.push_back(env.now()); });
    env.advanceBy(0.5);
    EXPECT_EQ(queue->pendingCount(), 0u);
    env.advanceBy(0.5);
    EXPECT_EQ(queue->pendingCount(), 1u) << "handed to the queue at its due time, not run on main";
    queue->drain();
    EXPECT_EQ(ranAt, (std::vector<double>{1.0}));
}

TEST_F(DispatchQueueTest, DrainAllRunsTheQueuesInTheOrderTheyWereMade) {
    // Queues made on different threads come from different parts of the heap: the order must
    // not follow their addresses.
    std::vector<std::shared_ptr<DispatchQueue>> queues;
    for (int i = 0; i < 8; ++i) {
        auto make = [&queues, i] { queues.push_back(DispatchQueue::make("q" + std::to_string(i))); };
        if (i % 2) {
            std::thread(make).join();
        } else {
            make();
        }
    }
    std::vector<std::string> ran;
    for (auto it = queues.rbegin(); it != queues.rend(); ++it) {
        auto* queue = it->get();
        queue->async([&ran, queue] { ran.push_back(queue->label()); });
    }
    DispatchQueue::drainAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"q0", "q1", "q2", "q3", "q4", "q5", "q6", "q7"}));
}

TEST_F(DispatchQueueTest, TheCurrentQueueIsTheOneWhoseWorkRuns) {
    auto queue = DispatchQueue::make("worker");
    std::vector<const DispatchQueue*> seen;
    EXPECT_EQ(DispatchQueue::current(), &DispatchQueue::main()) << "the test's own thread is the main thread";
    DispatchQueue::main().async([&] { seen.push_back(DispatchQueue::current()); });
    queue->async([&] {
        seen.push_back(DispatchQueue::current());
        // The main run loop inside a queue's work still runs its tasks as main.
        DispatchQueue::main().async([&] { seen.push_back(DispatchQueue::current()); });
        RunLoop::main().runDueTasks();
        seen.push_back(DispatchQueue::current());
    });
    env.drain();
    EXPECT_EQ(seen, (std::vector<const DispatchQueue*>{&DispatchQueue::main(), queue.get(), &DispatchQueue::main(),
                                                       queue.get()}));
    const DispatchQueue* onOtherThread = &DispatchQueue::main();
    std::thread([&] { onOtherThread = DispatchQueue::current(); }).join();
    EXPECT_EQ(onOtherThread, nullptr) << "a thread outside every queue";
}

TEST_F(DispatchQueueTest, TimersAndTheirBlocksMayBeUsedFromTheMainRunLoop) {
    int fired = 0;
    DispatchQueue::main().async([&] {
        auto timer = Timer::scheduledTimer(0.1, false, [&](Timer&) { ++fired; });
        timer->fire();
    });
    env.advanceBy(1.0);
    EXPECT_EQ(fired, 1);
}

TEST_F(DispatchQueueTest, ATimerBlockThatInvalidatesItsTimerMayStillUseWhatItHolds) {
    // Large enough to live on the heap with the block: it must outlast the invalidation.
    std::string label(200, 'x');
    std::string seen;
    auto timer = Timer::scheduledTimer(0.1, true, [label, &seen](Timer& t) {
        t.invalidate();
        seen = label;
    });
    env.advanceBy(0.1);
    EXPECT_EQ(seen, std::string(200, 'x'));
    EXPECT_FALSE(timer->isValid());
}

// A queue looked at first and found quiet, then handed work by a later queue that ends before
// its own turn comes: "idle" must not be said while that work runs. The moment the later queue
// ends at is spread over the time one look at every queue takes (many idle queues lie between
// the two to widen it), so that in many rounds some fall between the two looks; each round
// waits for idle and then finds the work handed on done. The clock only spreads the moments: no
// outcome waits on it.
TEST(DispatchQueueIdleTest, IdleIsNeverSaidWhileWorkHandedToAQueueAlreadyLookedAtRuns) {
    vantelo::test::TestEnvironment env(vantelo::test::Queues::threads);
    auto first = DispatchQueue::make("idle.first");
    std::vector<std::shared_ptr<DispatchQueue>> between;
    for (int i = 0; i < 2000; ++i) between.push_back(DispatchQueue::make("idle.between"));
    auto last = DispatchQueue::make("idle.last");

    using Clock = std::chrono::steady_clock;
    auto onePass = Clock::duration::max();
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        ASSERT_TRUE(DispatchQueue::waitUntilAllIdle(10));
        onePass = std::min(onePass, Clock::now() - start);
    }

    // The work handed on goes on for a while, re-queueing itself, as a chain of work does.
    constexpr int kLinks = 200;
    std::atomic<int> links{0};
    std::function<void()> link = [&] {
        if (++links < kLinks) first->async(link);
    };
    std::atomic<Clock::rep> waitStarted{0};
    std::mt19937 random(43);
    int rounds = 0;
    for (; rounds < 1000; ++rounds) {
        links = 0;
        waitStarted = 0;
        const auto delay = std::uniform_int_distribution<Clock::rep>(0, 2 * onePass.count())(random);
        last->async([&, delay] {
            Clock::rep started = 0;
            while ((started = waitStarted.load()) == 0) std::this_thread::yield();
            while (Clock::now().time_since_epoch().count() < started + delay) {
            }
            first->async(link);
        });
        waitStarted = Clock::now().time_since_epoch().count();
        ASSERT_TRUE(DispatchQueue::waitUntilAllIdle(10));
        if (links.load() != kLinks) break;
    }
    EXPECT_EQ(rounds, 1000) << "idle was said while the work handed on had run " << links.load() << " of " << kLinks
                            << " links, in round " << rounds;
    ASSERT_TRUE(DispatchQueue::waitUntilAllIdle(10));
}

// Work dropped with its queue or by discardAll is no longer under way.
TEST(DispatchQueueIdleTest, DroppedWorkIsNotWaitedFor) {
    vantelo::test::TestEnvironment env;  // manual: nothing runs the work
    auto queue = DispatchQueue::make("dropped");
    queue->async([] {});
    EXPECT_FALSE(DispatchQueue::waitUntilAllIdle(0)) << "queued work is under way";
    DispatchQueue::discardAll();
    EXPECT_TRUE(DispatchQueue::waitUntilAllIdle(0));
    queue->async([] {});
    queue.reset();
    EXPECT_TRUE(DispatchQueue::waitUntilAllIdle(0));
}

using DispatchQueueDeathTest = DispatchQueueTest;

TEST_F(DispatchQueueDeathTest, ATimerTouchedFromAnotherQueueIsAProgrammingError) {
#ifndef VANTELO_DEVELOPMENT_BUILD
    GTEST_SKIP() << "checked in development builds only";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto timer = Timer::scheduledTimer(1.0, true, [](Timer&) {});
    auto queue = DispatchQueue::make("worker");
    EXPECT_DEATH(
        {
            queue->async([timer] { timer->invalidate(); });
            queue->drain();
        },
        "Timer::invalidate must run on the main queue; it ran on queue \"worker\"");
    EXPECT_DEATH(
        {
            queue->async([] { (void)Timer::scheduledTimer(1.0, false, [](Timer&) {}); });
            queue->drain();
        },
        "Timer::scheduledTimer must run on the main queue");
    EXPECT_DEATH(std::thread([timer] { timer->fire(); }).join(),
                 "Timer::fire must run on the main queue; it ran on a thread outside every queue");
    timer->invalidate();
}

}  // namespace
