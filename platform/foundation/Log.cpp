#include "platform/foundation/Log.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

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

void append(const fs::path& file, const std::string& text) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (!error && size > 0 && size + text.size() + 1 > maximumFileSize) {
        fs::path older = file;
        older += ".1";
        fs::rename(file, older, error);
    }
    std::ofstream out(file, std::ios::app);
    if (out) out << text << '\n';
}

std::string repeatedLine(std::size_t times) {
    return times == 1 ? "(the same line once more)" : "(the same line " + std::to_string(times) + " more times)";
}

void writeToFile(std::string_view line) {
    const auto file = dataDirectory() / "diagnostic.log";
    auto& last = written();
    if (last.file != file) last = Written{file, {}, 0};
    auto text = logExcerpt(line, maximumLineLength);
    if (text == last.line) {
        if (++last.repeats == repeatsPerCount) {
            append(file, repeatedLine(last.repeats));
            last.repeats = 0;
        }
        return;
    }
    if (last.repeats > 0) append(file, repeatedLine(last.repeats));
    append(file, text);
    last.line = std::move(text);
    last.repeats = 0;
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
