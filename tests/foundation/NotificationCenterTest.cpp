#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ObserverList.h"
#include "tests/support/TestEnvironment.h"

using foundation::Notification;
using foundation::NotificationCenter;

namespace {

struct NotificationCenterTest : ::testing::Test {
    vantelo::test::TestEnvironment env;
    NotificationCenter center;
    std::vector<std::string> calls;
};

TEST_F(NotificationCenterTest, DeliversSynchronouslyInRegistrationOrderToMatchingNames) {
    auto a = center.addObserver("Tick", [&](const Notification&) { calls.push_back("a"); });
    auto b = center.addObserver("Other", [&](const Notification&) { calls.push_back("b"); });
    auto c = center.addObserver("Tick", [&](const Notification&) { calls.push_back("c"); });
    auto all = center.addObserver("", [&](const Notification& n) { calls.push_back("*" + n.name); });
    center.post("Tick");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "*Tick"}));
}

TEST_F(NotificationCenterTest, CarriesAnIntegerObject) {
    std::optional<std::int64_t> seen;
    auto token = center.addObserver("CoreUpdated25Fps", [&](const Notification& n) { seen = n.intObject(); });
    center.post("CoreUpdated25Fps", std::int64_t{17});
    EXPECT_EQ(seen, 17);
    center.post("CoreUpdated25Fps", std::string("text"));
    EXPECT_EQ(seen, std::nullopt);
}

TEST_F(NotificationCenterTest, RegisteringTwiceDeliversTwice) {
    auto owner = std::make_shared<int>(0);
    center.addObserver(owner, "X", [&](const Notification&) { calls.push_back("x"); });
    center.addObserver(owner, "X", [&](const Notification&) { calls.push_back("x"); });
    center.post("X");
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalled) {
    foundation::Observation second;
    auto first = center.addObserver("X", [&](const Notification&) {
        calls.push_back("first");
        second.invalidate();
    });
    second = center.addObserver("X", [&](const Notification&) { calls.push_back("second"); });
    center.post("X");
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringDeliveryWaitsForTheNextPost) {
    foundation::Observation late;
    auto first = center.addObserver("X", [&](const Notification&) {
        calls.push_back("first");
        if (!late.isValid()) late = center.addObserver("X", [&](const Notification&) { calls.push_back("late"); });
    });
    center.post("X");
    center.post("X");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "late"}));
}

TEST_F(NotificationCenterTest, TokenUnregistersWhenDestroyedAndMayOutliveTheCentre) {
    {
        auto token = center.addObserver("X", [&](const Notification&) { calls.push_back("x"); });
    }
    center.post("X");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(center.observerCount(), 0u);

    foundation::Observation survivor;
    {
        NotificationCenter shortLived;
        survivor = shortLived.addObserver("X", [](const Notification&) {});
    }
    EXPECT_FALSE(survivor.isValid());
}

TEST_F(NotificationCenterTest, OwnerRegistrationsAreRemovedTogetherAndSkippedOnceTheOwnerIsGone) {
    auto owner = std::make_shared<int>(1);
    auto other = std::make_shared<int>(2);
    center.addObserver(owner, "A", [&](const Notification&) { calls.push_back("owner A"); });
    center.addObserver(owner, "B", [&](const Notification&) { calls.push_back("owner B"); });
    center.addObserver(other, "A", [&](const Notification&) { calls.push_back("other A"); });
    center.removeObserver(owner.get(), "B");
    center.post("B");
    EXPECT_TRUE(calls.empty());
    center.removeObserver(owner.get());
    center.post("A");
    EXPECT_EQ(calls, (std::vector<std::string>{"other A"}));
    other.reset();
    center.post("A");
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST_F(NotificationCenterTest, PrivateCentresAreSeparateFromTheDefaultOne) {
    auto token = NotificationCenter::defaultCenter().addObserver("X", [&](const Notification&) { calls.push_back("d"); });
    center.post("X");
    EXPECT_TRUE(calls.empty());
    NotificationCenter::defaultCenter().post("X");
    EXPECT_EQ(calls.size(), 1u);
}

}  // namespace

namespace {

TEST(ObserverListTest, ObservationsEndWhenInvalidatedOrWhenTheListIsGone) {
    std::vector<int> seen;
    foundation::Observation survivor;
    {
        foundation::ObserverList<int> list;
        auto first = list.add([&](int v) { seen.push_back(v); });
        survivor = list.add([&](int v) { seen.push_back(-v); });
        list.notify(1);
        first.invalidate();
        EXPECT_FALSE(first.isValid());
        list.notify(2);
        EXPECT_EQ(list.size(), 1u);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, -1, -2}));
    EXPECT_FALSE(survivor.isValid());
    survivor.invalidate();  // safe after the list is gone
}

}  // namespace
