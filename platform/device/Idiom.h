#pragma once

namespace device {

// The product family of a model. An iPod touch runs the phone interface; it is kept apart here
// because some callers care whether the device is a phone at all.
enum class Idiom {
    phone,
    pad,
    pod,
    homePod,
    unspecified,
};

}  // namespace device
