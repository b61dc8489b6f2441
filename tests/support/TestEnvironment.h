#pragma once
// The test environment every fixture starts with: a manual clock on the main run loop, manual
// dispatch queues, settings and data in a fresh temporary folder, fresh shared instances and a
// recorder for the diagnostic log. On destruction it checks that no timer and no observer of the
// default notification centre outlived the test.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/PropertyList.h"
#include "platform/network/FakeNetwork.h"

namespace vantelo::test {

// How the queues other than the main one run: as manual executors the test drains (the order is
// then always the same), or on threads of their own as in the program (so that a sanitizer sees
// their work side by side with the main queue's).
enum class Queues { manual, threads };
// Names a test run with these queues: "Manual", "Threads".
struct QueuesName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return info.param == Queues::manual ? "Manual" : "Threads";
    }
};

class TestEnvironment {
public:
    explicit TestEnvironment(Queues queues = Queues::manual);
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    // Moves virtual time forward, running every timer and main-queue task that falls due.
    void advanceBy(double seconds);
    // Runs what is due now on the main queue and everything queued elsewhere, until quiet. With
    // queues on threads: runs the main queue's tasks while waiting (at most the tests' patience
    // each round, on their completion, never a sleep) for the other queues to finish theirs.
    void drain();
    Queues queues() const { return queues_; }
    double now() const;

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path settingsFile() const;
    // The settings file as stored on disk (empty when there is none).
    foundation::PropertyDictionary storedSettings() const;
    // Starts a new launch over the same folder: shared instances and the settings store are
    // dropped and read again from disk.
    void relaunch();

    // The network every path monitor sees: offline until a test says otherwise, never this
    // machine's real routing table.
    network::FakeNetwork& network() { return *network_; }

    // Lines of the diagnostic log since the environment was created.
    const std::vector<std::string>& logLines() const { return *logLines_; }
    bool logged(const std::string& line) const;

private:
    Queues queues_ = Queues::manual;
    std::filesystem::path directory_;
    std::shared_ptr<foundation::ManualClock> clock_;
    std::shared_ptr<std::vector<std::string>> logLines_;
    std::unique_ptr<network::FakeNetwork> network_;
    std::size_t timersBefore_ = 0;
    std::size_t observersBefore_ = 0;
};

}  // namespace vantelo::test
