/*
 * Runs timers as tasks on the main run loop. scheduledTimer stamps the start and books the first
 * due time; each booked task holds only a weak pointer and calls onDue, which rebooks a repeating
 * timer before running its block, while a one-shot timer invalidates itself afterwards. The timer
 * keeps itself alive through selfWhileScheduled_ until invalidate cancels the booked task and
 * drops the block and that self reference.
 */
#include "platform/foundation/Timer.h"

#include <atomic>

#include "platform/foundation/DispatchQueue.h"

namespace foundation {
namespace {
// Raised in the constructor and lowered once, either by invalidate or by the destructor of a timer
// still valid.
std::atomic<std::size_t> validTimers{0};
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block) {
    assertMainQueue("Timer::scheduledTimer");
    // The phone treats non-positive intervals as 0.1 ms; it keeps a repeating timer from spinning.
    if (!(interval > 0)) interval = 0.0001;
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(block)));
    std::lock_guard lock(timer->mutex_);
    timer->start_ = RunLoop::main().now();
    timer->selfWhileScheduled_ = timer;
    timer->scheduleNextLocked();
    return timer;
}

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(interval), repeats_(repeats), block_(std::make_shared<Block>(std::move(block))) {
    ++validTimers;
}

Timer::~Timer() {
    if (valid_) --validTimers;
}

std::size_t Timer::liveCount() { return validTimers.load(); }

bool Timer::isValid() const {
    std::lock_guard lock(mutex_);
    return valid_;
}

void Timer::scheduleNextLocked() {
    Nanoseconds step = secondsToNanoseconds(interval_);
    Nanoseconds now = RunLoop::main().now();
    ++firings_;
    Nanoseconds due = start_ + step * static_cast<std::int64_t>(firings_);
    // Example: start 0, step 100 ms, first firing run late at 350 ms: firings_ becomes 2, due 200
    // is past, behind is 3, so firings_ is 4 and due is 400.
    if (due < now && repeats_) {
        // Skip the firings the loop was too busy to make; keep the phase.
        auto behind = (now - start_) / step;
        firings_ = static_cast<std::uint64_t>(behind) + 1;
        due = start_ + step * static_cast<std::int64_t>(firings_);
    }
    // Weak, so a booked task never keeps the timer alive by itself.
    std::weak_ptr<Timer> weak = weak_from_this();
    pending_ = RunLoop::main().schedule(due, [weak] {
        if (auto timer = weak.lock()) timer->onDue();
    });
}

std::shared_ptr<Timer::Block> Timer::blockToRun() {
    std::lock_guard lock(mutex_);
    if (!valid_) return nullptr;
    return block_;
}

void Timer::onDue() {
    assertMainQueue("Timer firing");
    auto keepAlive = shared_from_this();
    std::shared_ptr<Block> block;
    {
        std::lock_guard lock(mutex_);
        if (!valid_) return;
        pending_ = 0;
        // Rebooked before the block runs, so an invalidate from inside the block cancels the new
        // task.
        if (repeats_) scheduleNextLocked();
        block = block_;
    }
    if (block && *block) (*block)(*this);
    if (!repeats_) invalidate();
}

void Timer::fire() {
    assertMainQueue("Timer::fire");
    auto keepAlive = shared_from_this();
    auto block = blockToRun();
    if (!block) return;
    if (*block) (*block)(*this);
    if (!repeats_) invalidate();
}

void Timer::invalidate() {
    assertMainQueue("Timer::invalidate");
    std::shared_ptr<Block> released;  // may hold the last reference to its target: let go unlocked
    std::shared_ptr<Timer> self;
    {
        std::lock_guard lock(mutex_);
        if (!valid_) return;
        valid_ = false;
        --validTimers;
        if (pending_) RunLoop::main().cancel(pending_);
        pending_ = 0;
        released = std::move(block_);
        // self is also dropped after the lock is released, since the timer's own mutex must not be
        // destroyed while held.
        self = std::move(selfWhileScheduled_);
    }
}

}  // namespace foundation
