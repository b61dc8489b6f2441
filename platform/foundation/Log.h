#pragma once
// The diagnostic log. Development builds write each line to "diagnostic.log" in the data folder
// (and keep the recent lines for tests); release builds write nowhere.
//
// The file stays readable for a person however much arrives: a line is written to at most 4 KiB
// (its length noted), a line that repeats the one before it is counted instead of written again,
// the count following when another line comes (or every 1000 repeats, or when the process exits),
// and a file that would grow past 1 MiB is renamed to "diagnostic.log.1" (replacing the one
// before) and a new one begun; a count still due goes into the file before it is renamed.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

void log(std::string_view line);

// A text from outside (a received message) for a log line: whole when it is short, else its
// first `limit` bytes, ending where a character ends, then "… (N bytes)".
std::string logExcerpt(std::string_view text, std::size_t limit = 256);

// Test hook: lines logged from now on are handed to `sink`, as composed, instead of the file
// (nullptr removes it).
void setLogSink(std::function<void(const std::string&)> sink);
bool isDevelopmentBuild();

}  // namespace foundation
