// The application's entry point: the launch with or without a main storyboard, the end of the
// life cycle, and the termination signals.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TerminationSignals.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::Application;
using ui::ApplicationState;

struct LifeCycleDelegate : ui::ApplicationDelegate {
    explicit LifeCycleDelegate(Log log) : log(std::move(log)) {}
    bool didFinishLaunching() override {
        log->push_back(window ? "launch with window" : "launch");
        return true;
    }
    void willResignActive() override { log->push_back("resign"); }
    void didEnterBackground() override { log->push_back("background"); }
    void willEnterForeground() override { log->push_back("foreground"); }
    void didBecomeActive() override { log->push_back("active"); }
    Log log;
};

class ApplicationMainTest : public UiTest {
protected:
    std::shared_ptr<LifeCycleDelegate> launch() {
        auto delegate = std::make_shared<LifeCycleDelegate>(log);
        ui::ApplicationMainOptions options;
        options.didLaunch = [this] { log->push_back("host"); };
        ui::launchApplication([delegate] { return delegate; }, options);
        return delegate;
    }
};

TEST_F(ApplicationMainTest, LaunchesWithTheMainStoryboardOnlyWhenItHasAFirstScreen) {
    struct Case {
        const char* name;
        bool registerScene;
        bool initialScene;
        bool window;
    };
    const Case cases[] = {
        {"nothing registered", false, false, false},
        {"scenes without an initial one", true, false, false},
        {"an initial scene", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.relaunch();
        log->clear();
        if (c.registerScene) {
            ui::Storyboard::registerScene("Main", "First", [] { return std::make_shared<ui::ViewController>(); },
                                          [](ui::ViewController&) { return std::make_shared<ui::View>(); });
        }
        if (c.initialScene) ui::Storyboard::setInitialScene("Main", "First");
        EXPECT_EQ(ui::Storyboard::hasInitialScene("Main"), c.initialScene);

        auto delegate = launch();
        EXPECT_EQ(*log, (std::vector<std::string>{c.window ? "launch with window" : "launch", "active", "host"}))
            << "the host's part comes once the application is active";
        EXPECT_EQ(Application::shared().keyWindow() != nullptr, c.window);
        EXPECT_EQ(delegate->window, Application::shared().keyWindow());
    }
}

TEST_F(ApplicationMainTest, TerminatingGoesThroughTheBackgroundOnceAndStopsTheLoopAtOnce) {
    launch();
    log->clear();
    auto terminating = foundation::NotificationCenter::defaultCenter().addObserver(
        Application::willTerminateNotification, [this](const foundation::Notification&) { log->push_back("will terminate"); });
    auto& loop = foundation::RunLoop::main();
    bool ranAfter = false;
    loop.post([] { Application::shared().terminate(3); });
    loop.post([&] { ranAfter = true; });
    loop.run();
    EXPECT_FALSE(ranAfter) << "the loop stops right after the task that terminated";
    EXPECT_EQ(*log, (std::vector<std::string>{"resign", "background", "will terminate"}));
    EXPECT_EQ(Application::shared().terminationStatus(), 3);
    EXPECT_EQ(Application::shared().applicationState(), ApplicationState::background);

    Application::shared().terminate(0);
    EXPECT_EQ(Application::shared().terminationStatus(), 3) << "only the first call counts";
    EXPECT_EQ(log->size(), 3u);
}

TEST_F(ApplicationMainTest, TerminatingInTheBackgroundTellsTheDelegateNothingMore) {
    launch();
    Application::shared().setApplicationState(ApplicationState::background);
    log->clear();
    Application::shared().terminate(0);
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(Application::shared().terminationStatus(), 0);
}

std::atomic<int> immediateExitStatus{-1};

TEST(TerminationSignalsTest, FirstSignalReachesTheWatcherTheSecondEndsAtOnce) {
    struct sigaction before {};
    ::sigaction(SIGINT, nullptr, &before);
    immediateExitStatus = -1;
    ui::TerminationSignals::setImmediateExit([](int status) { immediateExitStatus = status; });
    {
        std::promise<int> received;
        auto signal = received.get_future();
        ui::TerminationSignals signals([&received](int number) { received.set_value(number); });
        EXPECT_THROW(ui::TerminationSignals([](int) {}), std::logic_error) << "one watcher per process";

        ASSERT_EQ(std::raise(SIGTERM), 0);
        // The watcher thread answers at once; the bound only keeps a broken build from hanging.
        ASSERT_EQ(signal.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_EQ(signal.get(), SIGTERM);
        EXPECT_EQ(immediateExitStatus, -1);

        ASSERT_EQ(std::raise(SIGINT), 0);  // Ctrl-C while shutting down
        EXPECT_EQ(immediateExitStatus, 128 + SIGINT);
    }
    ui::TerminationSignals::setImmediateExit(nullptr);
    struct sigaction after {};
    ::sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "the previous disposition is back";
}

// A signal during start-up, before anything watches: kept, and handed to the watcher once there
// is one; a second one, even then, ends at once.
TEST(TerminationSignalsTest, ASignalCaughtEarlyReachesTheWatcherMadeLater) {
    struct sigaction before[2] = {};
    ::sigaction(SIGINT, nullptr, &before[0]);
    ::sigaction(SIGTERM, nullptr, &before[1]);
    immediateExitStatus = -1;
    ui::TerminationSignals::setImmediateExit([](int status) { immediateExitStatus = status; });

    ui::TerminationSignals::catchEarly();
    ASSERT_EQ(std::raise(SIGTERM), 0);  // the process goes on
    {
        std::promise<int> received;
        auto signal = received.get_future();
        ui::TerminationSignals signals([&received](int number) { received.set_value(number); });
        ASSERT_EQ(signal.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_EQ(signal.get(), SIGTERM);
        EXPECT_EQ(immediateExitStatus, -1);
        ASSERT_EQ(std::raise(SIGINT), 0);
        EXPECT_EQ(immediateExitStatus, 128 + SIGINT);
    }

    ui::TerminationSignals::setImmediateExit(nullptr);
    ::sigaction(SIGINT, &before[0], nullptr);
    ::sigaction(SIGTERM, &before[1], nullptr);
}

}  // namespace
}  // namespace vantelo::test
