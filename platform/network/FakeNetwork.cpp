/*
 * Makes every path monitor started while this fake exists use a FakeBackend that shares one
 * status, one mutex and one list of report callbacks with the fake. Each backend registers its
 * callback there on start and reports the current status at once. setStatus copies the registered
 * callbacks under the lock and calls them after releasing it. The destructor puts the earlier
 * backend factory back.
 */
#include "platform/network/FakeNetwork.h"

#include <algorithm>

#include "platform/network/PathMonitor.h"

namespace network {

struct FakeNetwork::Shared {
    mutable std::mutex mutex;
    Path::Status status;
    std::vector<PathMonitorBackend::Report*> reports;
};

namespace {

class FakeBackend final : public PathMonitorBackend {
public:
    explicit FakeBackend(std::shared_ptr<FakeNetwork::Shared> shared) : shared_(std::move(shared)) {}
    ~FakeBackend() override { stop(); }

    void start(Report report) override {
        Path path;
        {
            std::lock_guard lock(shared_->mutex);
            if (started_) return;
            started_ = true;
            report_ = std::move(report);
            shared_->reports.push_back(&report_);
            path.status = shared_->status;
        }
        // Called outside the lock, so a report that calls status() or setStatus() on the fake does
        // not block on the same mutex.
        report_(path);
    }

    void stop() override {
        std::lock_guard lock(shared_->mutex);
        auto& reports = shared_->reports;
        // Removes by address; a backend that never started has nothing listed, so stop is
        // harmless.
        reports.erase(std::remove(reports.begin(), reports.end(), &report_), reports.end());
    }

private:
    std::shared_ptr<FakeNetwork::Shared> shared_;
    Report report_;
    bool started_ = false;
};

}  // namespace

FakeNetwork::FakeNetwork(Path::Status initial) : shared_(std::make_shared<Shared>()) {
    shared_->status = initial;
    auto shared = shared_;
    // Each backend holds its own copy of the shared state, so it stays valid even if a backend
    // outlives the fake.
    previousFactory_ = PathMonitor::setBackendFactory([shared] { return std::make_unique<FakeBackend>(shared); });
}

// A fake made inside another (a test's own within the test environment's) hands back to it.
FakeNetwork::~FakeNetwork() { PathMonitor::setBackendFactory(std::move(previousFactory_)); }

void FakeNetwork::setStatus(Path::Status status) {
    std::vector<PathMonitorBackend::Report> reports;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->status = status;
        // Copies the callbacks so none is called through a pointer after the lock is released and
        // a backend may have stopped.
        for (auto* report : shared_->reports) reports.push_back(*report);
    }
    for (auto& report : reports) report(Path{status});
}

Path::Status FakeNetwork::status() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->status;
}

std::size_t FakeNetwork::runningMonitorCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->reports.size();
}

}  // namespace network
