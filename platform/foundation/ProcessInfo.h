#pragma once
// The process's launch arguments, as the application sees them, and the system it runs on: the
// emulated phone's, never the host's (whose kernel release would read as a phone system
// nobody has). ui::Device reports the same version.
#include <string>
#include <vector>

namespace foundation {

class ProcessInfo {
public:
    static ProcessInfo& processInfo();
    const std::vector<std::string>& arguments() const { return arguments_; }
    void setArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    bool hasArgument(const std::string& argument) const;

    // The emulated phone's system version ("16.0").
    static constexpr const char* emulatedSystemVersion = "16.0";
    const std::string& operatingSystemVersion() const { return operatingSystemVersion_; }
    void setOperatingSystemVersion(std::string version) { operatingSystemVersion_ = std::move(version); }

private:
    std::vector<std::string> arguments_;
    std::string operatingSystemVersion_ = emulatedSystemVersion;
};

}  // namespace foundation
