/*
 * Checks that interface calls are tied to the main queue. In development builds each listed call,
 * run from work on a queue named "camera.frames", must end the process with a message naming the
 * call and the queue. Work posted to the main queue and calls made directly on the test's own
 * thread are accepted.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

// The interface belongs to the main queue. Each case touches it from a named queue's work, which
// development builds stop with the name of the call and of the queue.
struct OffMainCase {
    const char* call;
    std::function<void()> touch;
};

class MainQueueDeathTest : public ShownRootTest {};

TEST_F(MainQueueDeathTest, TheInterfaceTouchedFromAnotherQueueIsAProgrammingError) {
#ifndef VANTELO_DEVELOPMENT_BUILD
    GTEST_SKIP() << "checked in development builds only";
#endif
    // The threadsafe style re-runs the test binary for each death check, which suits a test that
    // starts queue work.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const OffMainCase cases[] = {
        {"View::insertSubview", [this] { root->view()->addSubview(std::make_shared<ui::View>()); }},
        {"View::setFrame", [this] { root->view()->setFrame({0, 0, 10, 10}); }},
        {"View::setNeedsLayout", [this] { root->view()->setNeedsLayout(); }},
        {"View::layoutIfNeeded", [this] { root->view()->layoutIfNeeded(); }},
        {"View::removeFromSuperview", [this] { root->view()->removeFromSuperview(); }},
        {"ViewController::present", [this] { root->present(controller("Modal"), false); }},
        {"ViewController::dismiss", [this] { root->dismiss(false); }},
        {"Control::sendActions",
         [] { std::make_shared<ui::Button>()->sendActions(ui::ControlEvents::touchUpInside); }},
    };
    auto queue = foundation::DispatchQueue::make("camera.frames");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The expected message is a regular expression, so the dot in the queue name is escaped;
        // drain runs the queued work inside the death check itself.
        EXPECT_DEATH(
            {
                queue->async([&c] { c.touch(); });
                queue->drain();
            },
            std::string(c.call) + " must run on the main queue; it ran on queue \"camera\\.frames\"");
    }
}

// Main queue work run by env.drain and a direct call from the test's thread both pass the main
// queue check.
TEST_F(ShownRootTest, TheMainRunLoopAndTheMainThreadCountAsTheMainQueue) {
    auto label = std::make_shared<ui::View>();
    foundation::DispatchQueue::main().async([&] { root->view()->addSubview(label); });
    env.drain();
    EXPECT_EQ(label->superview().get(), root->view().get());
    label->removeFromSuperview();
    EXPECT_EQ(label->superview(), nullptr);
}

}  // namespace
}  // namespace vantelo::test
