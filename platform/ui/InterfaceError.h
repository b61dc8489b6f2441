#pragma once
// Programming errors of the interface: a storyboard identifier, nib, image or colour name that is
// not registered, an outlet used before its view was loaded. Development builds throw
// InterfaceError naming what was missing, so the fault shows at once in a test; release builds
// write the message to the diagnostic log and the caller falls back to an empty value.
#include <stdexcept>
#include <string>

namespace ui {

class InterfaceError : public std::logic_error {
public:
    explicit InterfaceError(const std::string& message) : std::logic_error(message) {}
};

// Throws InterfaceError in development builds; logs `message` otherwise.
void reportProgrammingError(const std::string& message);

// The program a person runs may have development builds log programming errors as release builds
// do, so that a control leading to a screen that is not built yet stays inert instead of ending
// the run. Tests keep the default: they throw.
void setProgrammingErrorsThrow(bool throwing);

}  // namespace ui
