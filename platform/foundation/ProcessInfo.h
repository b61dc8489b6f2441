#pragma once
// The process's launch arguments, as the application sees them.
#include <string>
#include <vector>

namespace foundation {

class ProcessInfo {
public:
    static ProcessInfo& processInfo();
    const std::vector<std::string>& arguments() const { return arguments_; }
    void setArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    bool hasArgument(const std::string& argument) const;

private:
    std::vector<std::string> arguments_;
};

}  // namespace foundation
