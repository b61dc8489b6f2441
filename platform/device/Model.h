#pragma once
#include <optional>
#include <string>

#include "platform/device/Display.h"
#include "platform/device/Idiom.h"

namespace device {

// One device model as the catalogue knows it, or what stands in for it when it does not.
//
// For a simulator, `identifier`, `displayName`, `pixelsPerInch`, `idiom` and `display` are those of the
// simulated model, and `kind` says that it is simulated: code that keys a table by display name
// must check `isKnownDevice()` first when the simulator is not supposed to match (the calibration
// tables and the built-in camera positions treat the simulator as unknown). For an unrecognised
// model only `identifier` is set.
struct Model {
    enum class Kind {
        knownDevice,
        simulator,
        unrecognised,
    };

    Kind kind = Kind::unrecognised;
    std::string identifier;   // machine identifier, e.g. "iPhone15,2"
    std::string displayName;  // marketing name, e.g. "iPhone 14 Pro"; empty when unrecognised
    std::optional<double> pixelsPerInch;  // screen density; none without a screen or when unknown
    Idiom idiom = Idiom::unspecified;
    std::optional<Display> display;       // the built-in display; none without a screen or when unknown

    bool isKnownDevice() const { return kind == Kind::knownDevice; }
    bool isSimulator() const { return kind == Kind::simulator; }
    bool isUnrecognised() const { return kind == Kind::unrecognised; }

    // The name shown in reports: the display name; "Simulator (" + the simulated model's name +
    // ")"; or the bare machine identifier of an unrecognised model.
    std::string description() const;

    bool operator==(const Model&) const = default;
};

}  // namespace device
