#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "tests/support/TestEnvironment.h"

using namespace foundation;

namespace {

// Whether the thread is asleep in the kernel (state S in /proc), not merely about to sleep.
bool asleep(long threadId) {
    std::ifstream stat("/proc/self/task/" + std::to_string(threadId) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto end = text.rfind(')');  // the state follows the command name, which may hold anything
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S';
}

struct RunLoopTest : ::testing::Test {
    vantelo::test::TestEnvironment env;
    RunLoop& loop = RunLoop::main();
};

TEST_F(RunLoopTest, RunsTasksByDueTimeThenPostingOrder) {
    std::vector<int> order;
    loop.schedule(loop.now() + secondsToNanoseconds(0.2), [&] { order.push_back(3); });
    loop.post([&] { order.push_back(1); });
    loop.schedule(loop.now() + secondsToNanoseconds(0.1), [&] { order.push_back(2); });
    loop.post([&] { order.push_back(11); });
    env.advanceBy(0.15);
    EXPECT_EQ(order, (std::vector<int>{1, 11, 2}));
    EXPECT_DOUBLE_EQ(env.now(), 0.15);
    env.advanceBy(0.05);
    EXPECT_EQ(order, (std::vector<int>{1, 11, 2, 3}));
}

TEST_F(RunLoopTest, TaskSeesTheClockAtItsDueTime) {
    double seen = -1;
    DispatchQueue::main().asyncAfter(1.5, [&] { seen = env.now(); });
    env.advanceBy(10);
    EXPECT_DOUBLE_EQ(seen, 1.5);
}

TEST_F(RunLoopTest, CancelledTaskDoesNotRun) {
    bool ran = false;
    auto id = loop.post([&] { ran = true; });
    loop.cancel(id);
    env.drain();
    EXPECT_FALSE(ran);
}

TEST_F(RunLoopTest, WorkPostedFromAnotherThreadRunsOnTheLoop) {
    int value = 0;
    std::thread([&] { DispatchQueue::main().async([&] { value = 7; }); }).join();
    EXPECT_EQ(value, 0);
    env.drain();
    EXPECT_EQ(value, 7);
}

// On the steady clock the loop sleeps until its next due time; work handed to it from another
// thread must wake it at once, not at that due time. The loop's own task, due in 20 s, stands for
// a sleep that is too long: it ends the loop only if no wake-up came.
TEST_F(RunLoopTest, WorkFromAnotherThreadWakesASleepingLoop) {
    struct SteadyClockWhileAlive {
        RunLoop& loop;
        explicit SteadyClockWhileAlive(RunLoop& l) : loop(l) { loop.setClock(std::make_shared<SteadyClock>()); }
        ~SteadyClockWhileAlive() { loop.setClock(std::make_shared<ManualClock>()); }
    } steady(loop);
    // What another thread hands over; each ends the loop, on the loop's thread where it runs work.
    struct Case {
        const char* what;
        std::function<void(RunLoop&, std::function<void()> onLoop)> handOver;
    };
    const Case cases[] = {
        {"a block for the main queue",
         [](RunLoop&, std::function<void()> onLoop) { DispatchQueue::main().async(std::move(onLoop)); }},
        {"a task due before the loop's next one",
         [](RunLoop& l, std::function<void()> onLoop) {
             l.schedule(l.now() + std::chrono::milliseconds(1), std::move(onLoop));
         }},
        {"stop", [](RunLoop& l, std::function<void()>) { l.stop(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool sleptTooLong = false;
        auto tooLate = loop.schedule(loop.now() + std::chrono::seconds(20), [&] {
            sleptTooLong = true;
            loop.stop();
        });
        std::atomic<bool> loopEnded{false};
        std::thread::id ranOn;
        const long loopThread = ::syscall(SYS_gettid);
        std::thread other([&] {
            while (!(loop.isWaiting() && asleep(loopThread)) && !loopEnded) std::this_thread::yield();
            c.handOver(loop, [&] {
                ranOn = std::this_thread::get_id();
                loop.stop();
            });
        });
        loop.run();
        loopEnded = true;
        other.join();
        EXPECT_FALSE(sleptTooLong);
        if (ranOn != std::thread::id()) {
            EXPECT_EQ(ranOn, std::this_thread::get_id());
        }
        loop.cancel(tooLate);
    }
}

// With a leeway, tasks due close together share a wake-up: the loop wakes at the last one due
// within the leeway of the first, never before the first. A manual clock still runs each at its
// own time.
TEST_F(RunLoopTest, ALeewayLetsTasksDueCloseTogetherShareAWakeUp) {
    using std::chrono::milliseconds;
    const auto at = [&](int ms) { return loop.now() + milliseconds(ms); };
    EXPECT_EQ(loop.nextWakeTime(), Nanoseconds::max()) << "no task";
    const struct {
        int leeway;  // ms
        std::vector<int> due;
        int wake;
    } cases[] = {
        {0, {10, 12}, 10},
        {5, {10, 12, 15, 16}, 15},  // 16 is beyond the window
        {5, {10, 30}, 10},
        {10, {40, 33}, 40},  // an engine tick and a camera frame
        {-3, {10, 11}, 10},
    };
    for (const auto& c : cases) {
        loop.reset();
        loop.setLeeway(milliseconds(c.leeway));
        for (int due : c.due) loop.schedule(at(due), [] {});
        EXPECT_EQ(loop.nextWakeTime(), at(c.wake)) << "leeway " << c.leeway << " ms, first due " << c.due.front();
    }

    loop.reset();
    loop.setLeeway(milliseconds(10));
    std::vector<double> seen;
    for (int due : {15, 10}) loop.schedule(at(due), [&] { seen.push_back(env.now()); });
    env.advanceBy(0.1);
    EXPECT_EQ(seen, (std::vector<double>{0.010, 0.015}));
}

TEST_F(RunLoopTest, RepeatingTimerFiresExactly25TimesPerSecond) {
    int ticks = 0;
    auto timer = Timer::scheduledTimer(0.04, true, [&](Timer&) { ++ticks; });
    env.advanceBy(0.04);
    EXPECT_EQ(ticks, 1);
    env.advanceBy(0.96);
    EXPECT_EQ(ticks, 25);
    for (int i = 0; i < 250; ++i) env.advanceBy(0.04);  // ten seconds in steps: no drift
    EXPECT_EQ(ticks, 275);
    timer->invalidate();
    env.advanceBy(1);
    EXPECT_EQ(ticks, 275);
}

TEST_F(RunLoopTest, LateTimerSkipsMissedFiringsAndKeepsItsPhase) {
    auto clock = std::make_shared<ManualClock>();
    loop.setClock(clock);
    std::vector<double> firedAt;
    auto timer = Timer::scheduledTimer(1.0, true, [&](Timer&) { firedAt.push_back(env.now()); });
    // A task that keeps the loop busy from 0.5 s to 2.7 s, as a slow frame would.
    loop.schedule(secondsToNanoseconds(0.5), [&] { clock->set(secondsToNanoseconds(2.7)); });
    env.advanceBy(4.0);
    EXPECT_EQ(firedAt, (std::vector<double>{2.7, 3.0, 4.0}));
    timer->invalidate();
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceAndInvalidatesItself) {
    int fired = 0;
    auto timer = Timer::scheduledTimer(0.5, false, [&](Timer&) { ++fired; });
    env.advanceBy(2);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, TimerCanInvalidateItselfFromItsBlock) {
    int fired = 0;
    Timer::scheduledTimer(0.1, true, [&](Timer& t) {
        if (++fired == 3) t.invalidate();
    });
    env.advanceBy(1);
    EXPECT_EQ(fired, 3);
}

TEST_F(RunLoopTest, RunLoopHoldsTheTimerAndItsTargetUntilInvalidated) {
    auto target = std::make_shared<int>(0);
    std::weak_ptr<int> weakTarget = target;
    std::weak_ptr<Timer> weakTimer = Timer::scheduledTimer(0.1, true, [target](Timer&) { ++*target; });
    target.reset();
    env.advanceBy(0.3);
    ASSERT_FALSE(weakTarget.expired());
    EXPECT_EQ(*weakTarget.lock(), 3);
    weakTimer.lock()->invalidate();
    EXPECT_TRUE(weakTimer.expired());
    EXPECT_TRUE(weakTarget.expired());
}

TEST_F(RunLoopTest, ManualQueuesRunOnlyWhenDrained) {
    auto queue = DispatchQueue::make("NetworkMonitor");
    std::vector<std::string> ran;
    queue->async([&] { ran.push_back("a"); });
    DispatchQueue::global(QualityOfService::userInitiated).async([&] { ran.push_back("g"); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(queue->pendingCount(), 1u);
    env.drain();
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_EQ(queue->label(), "NetworkMonitor");
}

TEST_F(RunLoopTest, CancelledWorkItemDoesNotRun) {
    int ran = 0;
    auto item = std::make_shared<DispatchWorkItem>([&] { ++ran; });
    DispatchQueue::main().asyncAfter(1.0, item);
    env.advanceBy(0.5);
    item->cancel();
    env.advanceBy(1.0);
    EXPECT_EQ(ran, 0);
}

// What a cancelled item's block holds goes at once, not at the item's due time: a closed screen's
// time-out, holding the screen weakly, kept its storage (one block with its counts) until then.
TEST_F(RunLoopTest, ACancelledWorkItemLetsGoOfWhatItsBlockHolds) {
    auto screen = std::make_shared<int>(0);
    std::weak_ptr<int> weak = screen;
    auto item = std::make_shared<DispatchWorkItem>([screen] { ++*screen; });
    DispatchQueue::main().asyncAfter(5.0, item);
    const auto scheduled = RunLoop::main().pendingTaskCount();
    item->cancel();
    EXPECT_EQ(screen.use_count(), 1) << "only the test holds it";
    screen.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(item.use_count(), 1) << "the run loop let go of the item too";
    EXPECT_EQ(RunLoop::main().pendingTaskCount(), scheduled - 1);
    env.advanceBy(6.0);

    // A block that cancels its own item while it runs runs to its end.
    int ran = 0;
    std::shared_ptr<DispatchWorkItem> self;
    self = std::make_shared<DispatchWorkItem>([&ran, &self, kept = std::make_shared<int>(7)] {
        self->cancel();
        ran = *kept;
    });
    DispatchQueue::main().async([self] { self->perform(); });
    env.drain();
    EXPECT_EQ(ran, 7);
    EXPECT_TRUE(self->isCancelled());
}

TEST(DispatchQueueThreads, NamedQueueRunsOnItsOwnThreadOutsideTests) {
    ASSERT_FALSE(DispatchQueue::manualMode());
    auto queue = DispatchQueue::make("worker");
    std::mutex m;
    std::condition_variable cv;
    std::thread::id ranOn;
    bool done = false;
    queue->async([&] {
        std::lock_guard lock(m);
        ranOn = std::this_thread::get_id();
        done = true;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; }));
    EXPECT_NE(ranOn, std::this_thread::get_id());
}


TEST(DispatchQueueThreads, AQueueReleasedByItsOwnWorkEndsItsThreadQuietly) {
    ASSERT_FALSE(DispatchQueue::manualMode());
    struct Signal {
        std::mutex m;
        std::condition_variable cv;
        bool released = false;
    } signal;
    // The queue goes with the block's captures, on the queue's own thread; the note is destroyed
    // after it (members go in reverse order).
    struct Note {
        Signal* signal;
        ~Note() {
            std::lock_guard lock(signal->m);
            signal->released = true;
            signal->cv.notify_all();
        }
    };
    struct Captures {
        std::shared_ptr<Note> note;
        std::shared_ptr<DispatchQueue> queue;
    };
    auto queue = DispatchQueue::make("self-owned");
    std::weak_ptr<DispatchQueue> weak = queue;
    auto* raw = queue.get();
    auto captures = std::make_shared<Captures>(Captures{std::shared_ptr<Note>(new Note{&signal}), std::move(queue)});
    raw->async([captures = std::move(captures)] {});
    std::unique_lock lock(signal.m);
    ASSERT_TRUE(signal.cv.wait_for(lock, std::chrono::seconds(10), [&] { return signal.released; }));
    EXPECT_TRUE(weak.expired());
}

}  // namespace
