#include <gtest/gtest.h>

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
