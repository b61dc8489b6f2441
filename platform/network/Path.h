#pragma once
// What a path monitor reports: whether the device can reach the network now.
namespace network {

struct Path {
    enum class Status {
        satisfied,           // a usable route to the outside exists
        unsatisfied,         // none
        requiresConnection,  // one could be brought up on demand (not reported on Linux)
    };

    Status status = Status::unsatisfied;

    bool operator==(const Path&) const = default;
};

}  // namespace network
