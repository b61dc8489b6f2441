#include "platform/foundation/Log.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/foundation/Paths.h"

namespace foundation {
namespace {
namespace fs = std::filesystem;

constexpr std::size_t maximumLineLength = 4096;       // bytes of one line written
constexpr std::uintmax_t maximumFileSize = 1u << 20;  // bytes, before the file is rotated
constexpr std::size_t repeatsPerCount = 1000;

std::mutex logMutex;
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}

// What was last written to which file, so that a flood of one line is counted, not written.
struct Written {
    fs::path file;
    std::string line;
    std::size_t repeats = 0;
};
Written& written() {
    static Written w;
    return w;
}

// Room a file keeps for one count of repeats, so that a count always goes into the file that
// holds the line it counts, within the file's cap.
constexpr std::size_t countRoom = 64;

std::string repeatedLine(std::size_t times) {
    return times == 1 ? "(the same line once more)" : "(the same line " + std::to_string(times) + " more times)";
}

// Appends `line`, after the count of `repeats` of the line before it when there are any.
void append(const fs::path& file, const std::string& line, std::size_t repeats = 0) {
    // The count belongs with the line it counts, which the older file keeps.
    appendBounded(file, line + "\n", maximumFileSize, repeats > 0 ? repeatedLine(repeats) + "\n" : std::string(), countRoom);
}

// The count of repeats not written yet, written now (at the exit, or when the log moves).
void writePendingRepeats() {
    auto& last = written();
    if (last.repeats == 0 || last.file.empty()) return;
    append(last.file, repeatedLine(last.repeats));
    last.repeats = 0;
}

void writeToFile(std::string_view line) {
    const auto file = dataDirectory() / "diagnostic.log";
    auto& last = written();
    static const bool atExit = [] {
        // Registered after the log's own statics were made, so it runs before they are gone.
        std::atexit([] {
            std::lock_guard lock(logMutex);
            writePendingRepeats();
        });
        return true;
    }();
    (void)atExit;
    if (last.file != file) {
        writePendingRepeats();
        last = Written{file, {}, 0};
    }
    auto text = logExcerpt(line, maximumLineLength);
    if (text == last.line) {
        if (++last.repeats == repeatsPerCount) {
            append(file, repeatedLine(last.repeats));
            last.repeats = 0;
        }
        return;
    }
    append(file, text, std::exchange(last.repeats, 0));
    last.line = std::move(text);
}

}  // namespace

bool isDevelopmentBuild() {
#ifdef VANTELO_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
}

void log(std::string_view line) {
    if (!isDevelopmentBuild()) return;
    std::lock_guard lock(logMutex);
    if (sink()) {
        sink()(std::string(line));
        return;
    }
    writeToFile(line);
}

std::string logExcerpt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // Back to the start of the character that the limit cuts (at most three continuation bytes).
    auto end = limit;
    for (int step = 0; step < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++step) --end;
    return std::string(text.substr(0, end)) + "\u2026 (" + std::to_string(text.size()) + " bytes)";
}

void setLogSink(std::function<void(const std::string&)> s) {
    std::lock_guard lock(logMutex);
    sink() = std::move(s);
}

}  // namespace foundation
