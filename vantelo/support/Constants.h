#pragma once

namespace vantelo {

// A home for system-wide constants; each constant lives with the code that uses it.
class Constants {
public:
    Constants() = delete;
};

}  // namespace vantelo
