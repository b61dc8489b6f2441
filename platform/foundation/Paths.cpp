#include "platform/foundation/Paths.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace foundation {
namespace fs = std::filesystem;
namespace {
std::mutex pathsMutex;
std::optional<fs::path> dataOverride, cachesOverride;

std::optional<fs::path> env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return fs::path(value);
}

fs::path home() { return env("HOME").value_or(fs::temp_directory_path()); }
}  // namespace

fs::path dataDirectory() {
    {
        std::lock_guard lock(pathsMutex);
        if (dataOverride) return *dataOverride;
    }
    if (auto dir = env("VANTELO_HOME")) return *dir;
    if (auto dir = env("XDG_DATA_HOME")) return *dir / "vantelo";
    return home() / ".local" / "share" / "vantelo";
}

fs::path cachesDirectory() {
    {
        std::lock_guard lock(pathsMutex);
        if (cachesOverride) return *cachesOverride;
    }
    if (auto dir = env("VANTELO_HOME")) return *dir / "caches";
    if (auto dir = env("XDG_CACHE_HOME")) return *dir / "vantelo";
    return home() / ".cache" / "vantelo";
}

fs::path resourcesDirectory() {
    if (auto dir = env("VANTELO_RESOURCES")) return *dir;
    return fs::path(VANTELO_SOURCE_DIR) / "resources";
}

void setDataDirectory(std::optional<fs::path> dir) {
    std::lock_guard lock(pathsMutex);
    dataOverride = std::move(dir);
}

void setCachesDirectory(std::optional<fs::path> dir) {
    std::lock_guard lock(pathsMutex);
    cachesOverride = std::move(dir);
}

bool writeFileAtomically(const fs::path& file, const std::string& bytes) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    fs::path temporary = file;
    temporary += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, file, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

std::optional<std::string> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace foundation
