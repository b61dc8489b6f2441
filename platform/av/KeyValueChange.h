#pragma once
// A change of an observed property: its key path and the new value (the session's observable
// properties are bools; none when a change carries no new value).
#include <optional>
#include <string>

namespace av {

struct KeyValueChange {
    std::string keyPath;
    std::optional<bool> newValue;
};

}  // namespace av
