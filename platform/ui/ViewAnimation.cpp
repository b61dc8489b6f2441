// View's animation functions: end values at once, completions in virtual time.
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationRecorder.h"
#include "platform/ui/View.h"

namespace ui {
namespace {

void run(AnimationRecord record, const std::function<void()>& animations, std::function<void(bool)> completion) {
    const double total = std::max(0.0, record.delay) + std::max(0.0, record.duration);
    auto& loop = foundation::RunLoop::main();
    const auto end = loop.now() + foundation::secondsToNanoseconds(total);
    auto& recorder = AnimationRecorder::shared();
    // The end values are set at once: only a completion changes the screen later. One that
    // repeats for ever never completes.
    if (completion && !(record.options & AnimationOptions::repeat)) recorder.noteRunningUntil(end);
    // Recorded before the block runs, so animate calls nested inside it are recorded after this
    // one.
    recorder.record(std::move(record));
    if (animations) animations();
    if (!completion) return;
    // There is no cancellation path here, so the completion always receives true.
    loop.schedule(end, [completion = std::move(completion)] { completion(true); });
}

}  // namespace

// Zero delay and no options, which means the ease-in-out curve, whose bits are 0.
void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
    animate(duration, 0, AnimationOptions::none, animations, std::move(completion));
}

void View::animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
    AnimationRecord record;
    record.duration = duration;
    record.delay = delay;
    record.options = options;
    run(std::move(record), animations, std::move(completion));
}

void View::animate(double duration, double delay, double springDamping, double initialSpringVelocity, unsigned options,
                   const std::function<void()>& animations, std::function<void(bool)> completion) {
    AnimationRecord record;
    record.kind = AnimationRecord::Kind::spring;
    record.duration = duration;
    record.delay = delay;
    record.options = options;
    record.springDamping = springDamping;
    record.initialSpringVelocity = initialSpringVelocity;
    run(std::move(record), animations, std::move(completion));
}

void View::transition(const std::shared_ptr<View>& view, double duration, unsigned options,
                      const std::function<void()>& animations, std::function<void(bool)> completion) {
    AnimationRecord record;
    record.kind = AnimationRecord::Kind::transition;
    record.duration = duration;
    record.options = options;
    // Keeps the view the transition is for in the record. No delay is set here.
    record.view = view;
    run(std::move(record), animations, std::move(completion));
}

// Runs the actions at once and records nothing itself. animate calls inside the actions are still
// recorded.
void View::performWithoutAnimation(const std::function<void()>& actions) {
    if (actions) actions();
}

}  // namespace ui
