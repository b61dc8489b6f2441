/*
 * Throws only while throwing is switched on in a development build; otherwise it logs and returns.
 */
#include "platform/ui/InterfaceError.h"

#include <atomic>

#include "platform/foundation/Log.h"

namespace ui {
namespace {
std::atomic<bool> programmingErrorsThrow{true};
}

void setProgrammingErrorsThrow(bool throwing) { programmingErrorsThrow = throwing; }

void reportProgrammingError(const std::string& message) {
    if (programmingErrorsThrow && foundation::isDevelopmentBuild()) throw InterfaceError(message);
    foundation::log("Interface error: " + message);
}

}  // namespace ui
