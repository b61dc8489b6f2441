#pragma once
// The values the Bluetooth LE central's interface speaks in. The enumerations keep the phone's raw
// values, which the application compares against (powered on is 5, allowed-always is 3).
#include <cstdint>
#include <string>
#include <vector>

namespace bluetooth {

using Data = std::vector<std::uint8_t>;

enum class ManagerState { unknown = 0, resetting = 1, unsupported = 2, unauthorized = 3, poweredOff = 4, poweredOn = 5 };
enum class Authorization { notDetermined = 0, restricted = 1, denied = 2, allowedAlways = 3 };
enum class WriteType { withResponse = 0, withoutResponse = 1 };
enum class PeripheralState { disconnected = 0, connecting = 1, connected = 2, disconnecting = 3 };

struct Error {
    int code = 0;
    std::string description;
};

const char* name(ManagerState state);

}  // namespace bluetooth
