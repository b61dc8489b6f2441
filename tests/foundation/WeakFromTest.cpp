/*
 * Checks foundation::weakFrom and sharedFrom on a class whose enable_shared_from_this base is its
 * second base. The handles must address the whole Screen object, must be empty or throw while no
 * shared_ptr owns it, and must not raise its use count.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/WeakFrom.h"
#include "tests/support/TestEnvironment.h"

namespace {

struct Base : std::enable_shared_from_this<Base> {
    virtual ~Base() = default;
};

struct Delegate {
    virtual ~Delegate() = default;
    int answer = 7;
};

// The shared base is not the first base, so the handle must point past it to the whole object.
struct Screen : Delegate, Base {
    std::weak_ptr<Screen> weakSelf() { return foundation::weakFrom(this); }
    std::shared_ptr<const Screen> sharedSelf() const { return foundation::sharedFrom(this); }
    std::weak_ptr<Screen> madeInConstructor;
    // Runs during construction, before make_shared has attached an owner, so this weak handle is
    // expired from the start.
    Screen() { madeInConstructor = foundation::weakFrom(this); }
};

class WeakFromTest : public ::testing::Test {
protected:
    vantelo::test::TestEnvironment env;
};

TEST_F(WeakFromTest, HandlesAreTypedShareTheOwnersLifeAndAreEmptyBeforeAnOwner) {
    auto screen = std::make_shared<Screen>();
    EXPECT_TRUE(screen->madeInConstructor.expired()) << "no owner yet while constructing";
    auto weak = screen->weakSelf();
    EXPECT_EQ(weak.lock(), screen);
    EXPECT_EQ(weak.lock()->answer, 7);
    EXPECT_EQ(screen->sharedSelf().get(), screen.get());
    // The shared_ptr returned by sharedSelf() was a temporary and is already gone, and the weak
    // handle adds no count.
    EXPECT_EQ(screen.use_count(), 1) << "no handle keeps it alive";
    screen.reset();
    EXPECT_TRUE(weak.expired());

    Screen unowned;
    EXPECT_TRUE(unowned.weakSelf().expired());
    // With no owner at all, sharedFrom throws std::bad_weak_ptr, as shared_from_this does on an
    // unowned object.
    EXPECT_THROW(unowned.sharedSelf(), std::bad_weak_ptr);
}

}  // namespace
