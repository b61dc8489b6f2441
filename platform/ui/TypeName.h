#pragma once
// The name a person knows a class by: demangled, without its namespaces and template arguments.
#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include <typeinfo>

namespace ui {

inline std::string shortTypeName(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (auto angle = name.find('<'); angle != std::string::npos) name.erase(angle);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

}  // namespace ui
