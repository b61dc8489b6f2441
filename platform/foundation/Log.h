#pragma once
// The diagnostic log. Development builds write each line to "diagnostic.log" in the data folder
// (and keep the recent lines for tests); release builds write nowhere.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

void log(std::string_view line);

// Test hook: lines logged from now on are also handed to `sink` (nullptr removes it).
void setLogSink(std::function<void(const std::string&)> sink);
bool isDevelopmentBuild();

}  // namespace foundation
