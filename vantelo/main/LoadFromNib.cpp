/*
 * Turns a type's mangled name into the bare class name that nibs are named after. It demangles the
 * name, falling back to the raw name, then cuts off template arguments and namespaces.
 */
#include "vantelo/main/LoadFromNib.h"

#include <cstdlib>
#include <cxxabi.h>

namespace vantelo {

std::string classNameWithoutNamespace(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Template arguments go first, so a "::" inside them cannot move the cut: "a::B<c::D>" gives
    // "B".
    if (auto angle = name.find('<'); angle != std::string::npos) name.erase(angle);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

}  // namespace vantelo
