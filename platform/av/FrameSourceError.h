#pragma once
// A frame source that cannot be loaded: a missing or malformed frames file, or an image it names
// that cannot be read. The message says which file and what is wrong, ready to be printed.
#include <stdexcept>
#include <string>

namespace av {

class FrameSourceError : public std::runtime_error {
public:
    explicit FrameSourceError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace av
