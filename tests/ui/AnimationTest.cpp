/*
 * Tests view animations in virtual time: end values are set when animate is called, and
 * completions run on the main run loop once env.advanceBy reaches delay plus duration.
 * AnimationRecorder keeps a record of each call with its kind and timing and reports until when
 * completing animations, animated scrolls and decelerations run. Nested completions are checked to
 * follow each other in order as time advances.
 */
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationRecorder.h"
#include "platform/ui/ScrollView.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::AnimationOptions;
using ui::AnimationRecord;
using ui::View;

class AnimationTest : public UiTest {};

TEST_F(AnimationTest, EndValuesAreSetAtOnceAndTheCompletionFollowsDelayPlusDuration) {
    auto tooltip = std::make_shared<View>(ui::Rect{0, 0, 274, 120});
    tooltip->setTransform(ui::AffineTransform::scale(0.01, 0.01));
    std::vector<bool> finished;
    View::animate(0.1, 0.05, AnimationOptions::curveEaseOut,
                  [&] { tooltip->setTransform(ui::AffineTransform::identity()); },
                  [&](bool done) { finished.push_back(done); });
    // The transform is already identity when animate returns, so the frame is the full 274 wide
    // instead of the scaled-down one.
    EXPECT_EQ(tooltip->frame().width(), 274) << "the model has the end value before the first draw";
    // Delay 0.05 plus duration 0.1 puts the completion at 0.15 s: nothing at 0.149, the completion
    // with true at 0.150.
    env.advanceBy(0.149);
    EXPECT_TRUE(finished.empty());
    env.advanceBy(0.001);
    EXPECT_EQ(finished, std::vector<bool>{true});
}

TEST_F(AnimationTest, EveryFormIsRecordedWithItsTiming) {
    auto button = std::make_shared<View>();
    // Three calls, recorded in call order: a plain animation, a spring one (duration 0.6, delay
    // 0.3, damping 0.6) and a transition on button.
    View::animate(0.3, [] {});
    View::animate(0.6, 0.3, 0.6, 0, AnimationOptions::curveEaseOut, [] {});
    View::transition(button, 0.25, AnimationOptions::transitionFlipFromBottom, [] {});
    const auto& records = ui::AnimationRecorder::shared().records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, AnimationRecord::Kind::animate);
    EXPECT_EQ(records[0].duration, 0.3);
    EXPECT_EQ(records[1].kind, AnimationRecord::Kind::spring);
    EXPECT_EQ(records[1].delay, 0.3);
    EXPECT_EQ(records[1].springDamping, 0.6);
    EXPECT_EQ(records[2].kind, AnimationRecord::Kind::transition);
    EXPECT_EQ(records[2].options, AnimationOptions::transitionFlipFromBottom);
    EXPECT_EQ(records[2].view.lock(), button);
}

// A host waits for the screen to stop changing before it reads it: animations that complete,
// animated scrolls and decelerations count. One without a completion changes nothing at its end
// (the end values are set at once), one that repeats for ever never ends.
TEST_F(AnimationTest, TheRecorderKnowsWhenTheRunningAnimationsEnd) {
    auto& loop = foundation::RunLoop::main();
    const auto in = [&](double seconds) { return loop.now() + foundation::secondsToNanoseconds(seconds); };
    auto& recorder = ui::AnimationRecorder::shared();
    const auto done = [](bool) {};
    // Nothing is running yet, so runningUntil is not after now.
    EXPECT_LE(recorder.runningUntil(), loop.now());
    View::animate(0.3, 0.1, AnimationOptions::none, [] {}, done);
    // Duration 0.3 plus delay 0.1 gives an end at now + 0.4.
    EXPECT_EQ(recorder.runningUntil(), in(0.4));
    View::animate(5, 0, AnimationOptions::repeat | AnimationOptions::autoreverse, [] {}, done);
    View::animate(2, [] {});
    // A repeating animation and one without a completion leave the end at 0.4.
    EXPECT_EQ(recorder.runningUntil(), in(0.4));
    env.advanceBy(0.3);
    auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 100, 100});
    list->setContentSize({400, 100});
    list->setContentOffset({100, 0}, true);
    // After 0.3 s the first animation still has 0.1 s left, so the animated scroll's end, counted
    // from the new now, sets runningUntil.
    EXPECT_EQ(recorder.runningUntil(), in(ui::ScrollView::scrollAnimationDuration));
    env.advanceBy(1);
    list->drag({-50, 0}, {-0.5, 0});
    // Dragging with a velocity starts a deceleration, whose end then sets runningUntil.
    EXPECT_EQ(recorder.runningUntil(), in(ui::ScrollView::decelerationDuration));
    env.advanceBy(1);
    EXPECT_LE(recorder.runningUntil(), loop.now());
}

TEST_F(AnimationTest, NestedCompletionsRunInVirtualTimeInOrder) {
    std::vector<std::string> steps;
    // The first block runs at once; its completion at 0.15 s logs "emptied" and starts a second
    // animation, whose block runs at once and whose completion falls due 0.15 s later.
    View::animate(0.15, 0, AnimationOptions::none, [&] { steps.push_back("fade out"); }, [&](bool) {
        steps.push_back("emptied");
        View::animate(0.15, [&] { steps.push_back("fade in"); }, [&](bool) { steps.push_back("done"); });
    });
    env.advanceBy(0.15);
    EXPECT_EQ(steps, (std::vector<std::string>{"fade out", "emptied", "fade in"}));
    env.advanceBy(0.15);
    EXPECT_EQ(steps.back(), "done");
}

}  // namespace
}  // namespace vantelo::test
