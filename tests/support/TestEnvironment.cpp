/*
 * Sets up and tears down the process-wide platform state around each test. The constructor makes a
 * fresh folder named by process id and a counter, puts a manual clock at zero on the main run
 * loop, switches dispatch queues to manual or threaded mode, fixes the wall clock, process
 * arguments and system version, captures the log into a shared vector, makes a fake network and
 * then resets shared instances and settings into the folder. It records the live timer and
 * observer counts last, and the destructor compares them after tearing down, then undoes the
 * global hooks and deletes the folder. drain alternates the main run loop with the other queues
 * until a round runs nothing.
 */
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <unistd.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/ui/Screen.h"
#include "tests/support/Patience.h"

namespace vantelo::test {
namespace fs = std::filesystem;
namespace {
// With the process id this keeps folders distinct between environments in one process and between
// test processes running side by side.
std::atomic<int> counter{0};

// Used by the constructor and by relaunch; the settings store is opened on settings.plist in the
// folder, so a relaunch reads back what the earlier launch wrote there.
void resetPlatform(const fs::path& directory) {
    foundation::SharedInstances::resetAll();
    foundation::DispatchQueue::discardAll();
    foundation::RunLoop::main().reset();
    foundation::setDataDirectory(directory / "data");
    foundation::setCachesDirectory(directory / "caches");
    foundation::UserDefaults::resetStandard(directory / "data" / "settings.plist");
    // Tests read the English texts unless they choose a language.
    foundation::UserDefaults::standard().setDeviceValue("AppleLanguages",
                                                        foundation::PropertyValue(foundation::PropertyArray{"en"}));
    // ... and write numbers without a region of the machine's, unless they choose one.
    foundation::UserDefaults::standard().setDeviceValue("AppleLocale", std::nullopt);
    foundation::Bundle::resetMain();
    device::ModelCatalogue::shared().resetToDefault();
    ui::Screen::main().resetToDefault();
}
}  // namespace

TestEnvironment::TestEnvironment(Queues queues)
    : queues_(queues),
      clock_(std::make_shared<foundation::ManualClock>()),
      logLines_(std::make_shared<std::vector<std::string>>()) {
    // The third environment of process 4242, for example, uses vantelo-test-4242-2.
    directory_ = fs::temp_directory_path() /
                 ("vantelo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears anything left under the same name before the folder is made afresh.
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    // Virtual time starts at zero, so now() reads the seconds advanced since the environment was
    // made.
    clock_->set(foundation::Nanoseconds(0));
    foundation::RunLoop::main().setClock(clock_);
    foundation::RunLoop::main().setLeeway(foundation::Nanoseconds(0));
    foundation::DispatchQueue::setManualMode(queues_ == Queues::manual);
    foundation::setWallClock([] { return foundation::Date{1'700'000'000.0}; });
    foundation::ProcessInfo::processInfo().setArguments({"vantelo"});
    foundation::ProcessInfo::processInfo().setOperatingSystemVersion(foundation::ProcessInfo::emulatedSystemVersion);
    // The sink captures the shared vector rather than this, so the lambda does not refer to the
    // environment's address.
    auto lines = logLines_;
    foundation::setLogSink([lines](const std::string& line) { lines->push_back(line); });
    network_ = std::make_unique<network::FakeNetwork>();
    resetPlatform(directory_);
    // Counted after the reset, so the destructor's checks compare only what the test itself
    // created.
    timersBefore_ = foundation::Timer::liveCount();
    observersBefore_ = foundation::NotificationCenter::defaultCenter().observerCount();
}

TestEnvironment::~TestEnvironment() {
    // Nothing still running on a queue's thread while what it may use is torn down.
    if (queues_ == Queues::threads) {
        EXPECT_TRUE(foundation::DispatchQueue::waitUntilAllIdle(kPatienceSeconds)) << "a queue's work did not end";
    }
    // Shared instances, the run loop and the queues are dropped before counting, so only timers
    // and observers that still live beyond these resets count as outliving the test.
    foundation::SharedInstances::resetAll();
    foundation::RunLoop::main().reset();
    foundation::DispatchQueue::discardAll();
    EXPECT_EQ(foundation::Timer::liveCount(), timersBefore_) << "a timer outlived the test";
    EXPECT_EQ(foundation::NotificationCenter::defaultCenter().observerCount(), observersBefore_)
        << "an observer of the default centre outlived the test";
    network_.reset();
    foundation::DispatchQueue::setManualMode(false);
    foundation::setLogSink(nullptr);
    foundation::setWallClock(nullptr);
    foundation::setDataDirectory(std::nullopt);
    foundation::setCachesDirectory(std::nullopt);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(directory_, ec);
}

void TestEnvironment::advanceBy(double seconds) { foundation::RunLoop::main().advanceBy(seconds); }

void TestEnvironment::drain() {
    // At most 1000 rounds, each running due main-loop tasks and then the other queues; the first
    // round that runs nothing ends it, and work that keeps posting more runs out the rounds and
    // fails the test.
    for (int round = 0; round < 1000; ++round) {
        std::size_t ran = foundation::RunLoop::main().runDueTasks();
        if (queues_ == Queues::manual) {
            ran += foundation::DispatchQueue::drainAll();
        } else {
            // Work on the threads is not counted, only main-loop tasks, so a round ends drain when
            // the main loop had nothing; a timed-out wait fails the test and stops draining.
            if (!foundation::DispatchQueue::waitUntilAllIdle(kPatienceSeconds)) {
                ADD_FAILURE() << "a queue's work did not end";
                return;
            }
            // What they posted to the main queue while it was waited for.
            ran += foundation::RunLoop::main().runDueTasks();
        }
        if (ran == 0) return;
    }
    ADD_FAILURE() << "queues did not become quiet";
}

double TestEnvironment::now() const { return foundation::RunLoop::main().nowSeconds(); }

fs::path TestEnvironment::settingsFile() const { return directory_ / "data" / "settings.plist"; }

// A missing file and one that does not parse as a property list both give an empty dictionary.
foundation::PropertyDictionary TestEnvironment::storedSettings() const {
    auto bytes = foundation::readFile(settingsFile());
    if (!bytes) return {};
    return foundation::readPropertyList(*bytes).value_or(foundation::PropertyDictionary{});
}

// Files in the folder are kept; only the in-memory state is rebuilt from them.
void TestEnvironment::relaunch() { resetPlatform(directory_); }

// Matches a whole logged line exactly, not a part of one.
bool TestEnvironment::logged(const std::string& line) const {
    return std::find(logLines_->begin(), logLines_->end(), line) != logLines_->end();
}

}  // namespace vantelo::test
