#include "platform/ui/InterfaceError.h"

#include "platform/foundation/Log.h"

namespace ui {

void reportProgrammingError(const std::string& message) {
    if (foundation::isDevelopmentBuild()) throw InterfaceError(message);
    foundation::log("Interface error: " + message);
}

}  // namespace ui
