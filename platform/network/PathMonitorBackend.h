#pragma once
// Where a path monitor's reports come from: the machine's routing table (NetlinkPathMonitorBackend)
// or a test's script (FakeNetwork). A backend reports the current path once when started and then
// every change, from any thread, until stopped; after `stop` returns it reports nothing more.
#include <functional>
#include <memory>

#include "platform/network/Path.h"

namespace network {

class PathMonitorBackend {
public:
    using Report = std::function<void(const Path&)>;
    virtual ~PathMonitorBackend() = default;
    virtual void start(Report report) = 0;
    virtual void stop() = 0;
};

}  // namespace network
