#include "platform/foundation/URLError.h"

namespace foundation {

std::string URLError::printed() const {
    return "Error Domain=NSURLErrorDomain Code=" + std::to_string(static_cast<int>(code)) + " \"" + description +
           "\"";
}

}  // namespace foundation
