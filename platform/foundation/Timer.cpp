#include "platform/foundation/Timer.h"

#include <atomic>

namespace foundation {
namespace {
std::atomic<std::size_t> validTimers{0};
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block) {
    // The phone treats non-positive intervals as 0.1 ms; it keeps a repeating timer from spinning.
    if (!(interval > 0)) interval = 0.0001;
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(block)));
    timer->start_ = RunLoop::main().now();
    timer->selfWhileScheduled_ = timer;
    timer->scheduleNext();
    return timer;
}

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(interval), repeats_(repeats), block_(std::move(block)) {
    ++validTimers;
}

Timer::~Timer() {
    if (valid_) --validTimers;
}

std::size_t Timer::liveCount() { return validTimers.load(); }

void Timer::scheduleNext() {
    Nanoseconds step = secondsToNanoseconds(interval_);
    Nanoseconds now = RunLoop::main().now();
    ++firings_;
    Nanoseconds due = start_ + step * static_cast<std::int64_t>(firings_);
    if (due < now && repeats_) {
        // Skip the firings the loop was too busy to make; keep the phase.
        auto behind = (now - start_) / step;
        firings_ = static_cast<std::uint64_t>(behind) + 1;
        due = start_ + step * static_cast<std::int64_t>(firings_);
    }
    std::weak_ptr<Timer> weak = weak_from_this();
    pending_ = RunLoop::main().schedule(due, [weak] {
        if (auto timer = weak.lock()) timer->onDue();
    });
}

void Timer::onDue() {
    if (!valid_) return;
    pending_ = 0;
    auto keepAlive = shared_from_this();
    if (repeats_) scheduleNext();
    if (block_) block_(*this);
    if (!repeats_) invalidate();
}

void Timer::fire() {
    if (!valid_) return;
    auto keepAlive = shared_from_this();
    if (block_) block_(*this);
    if (!repeats_) invalidate();
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    --validTimers;
    if (pending_) RunLoop::main().cancel(pending_);
    pending_ = 0;
    // Release the block first: it may hold the last reference to its target.
    Block released = std::move(block_);
    block_ = nullptr;
    auto self = std::move(selfWhileScheduled_);
}

}  // namespace foundation
