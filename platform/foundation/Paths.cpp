#include "platform/foundation/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <signal.h>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace foundation {
namespace fs = std::filesystem;
namespace {
std::mutex pathsMutex;
std::optional<fs::path> dataOverride, cachesOverride;
bool dataUnusable = false;

std::optional<fs::path> env(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to the empty string counts as unset.
    if (!value || !*value) return std::nullopt;
    return fs::path(value);
}

// Without a usable HOME the folders end up under the system's temporary folder.
fs::path home() { return env("HOME").value_or(fs::temp_directory_path()); }
}  // namespace

fs::path dataDirectory() {
    {
        std::lock_guard lock(pathsMutex);
        // The lock covers only the override; the environment is read after it is released.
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
    // A new choice of folder, including nullopt, clears the earlier finding that the folder was
    // unusable.
    dataUnusable = false;
}

void setDataDirectoryUnusable() {
    std::lock_guard lock(pathsMutex);
    dataUnusable = true;
}

bool isDataDirectoryUnusable() {
    std::lock_guard lock(pathsMutex);
    return dataUnusable;
}

void setCachesDirectory(std::optional<fs::path> dir) {
    std::lock_guard lock(pathsMutex);
    cachesOverride = std::move(dir);
}

namespace {
const std::string temporarySuffix = ".tmp-";

std::error_code lastError() { return {errno, std::generic_category()}; }

bool writeAll(int fd, std::string_view bytes, std::error_code& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop resumes from what was done; an
        // interrupted call is simply retried.
        auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = lastError();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The rename is durable only once the folder's entry is on disk too. The new content is in
// place either way, so a folder that cannot be synced does not fail the write.
void syncFolder(const fs::path& folder) {
    // A file named without a folder has an empty parent, which means the current folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

bool writeFileAtomically(const fs::path& file, const std::string& bytes) {
    std::error_code error;
    return writeFileAtomically(file, bytes, error);
}

bool writeFileAtomically(const fs::path& file, const std::string& bytes, std::error_code& error) {
    return writeFileAtomically(
        file, [&](const FilePieceWriter& write) { return write(bytes); }, error);
}

bool writeFileAtomically(const fs::path& file, const std::function<bool(const FilePieceWriter&)>& produce,
                         std::error_code& error, const std::function<bool()>& keep, std::mutex* lock) {
    error.clear();
    std::error_code ignored;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ignored);
    fs::path temporary = file;
    // The process id in the name keeps two processes writing the same file from sharing a
    // temporary, and lets removeLeftoverTemporaries tell whose it is.
    temporary += temporarySuffix + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = lastError();
        return false;
    }
    bool failed = false;
    // Once one piece fails, later pieces are not written and the writer keeps returning false; the
    // file counts as written only if produce also returned true.
    bool written = produce([&](std::string_view piece) {
        failed = failed || !writeAll(fd, piece, error);
        return !failed;
    }) && !failed;
    if (written && ::fsync(fd) != 0) {
        error = lastError();
        written = false;
    }
    // A failed close replaces the error only while nothing failed before, so the first reason is
    // the one kept.
    if (::close(fd) != 0 && written) {
        error = lastError();
        written = false;
    }
    if (written) {
        std::unique_lock<std::mutex> held;
        // keep and the rename run under the same hold of the lock, so a caller that turns keep
        // false under it knows no rename follows.
        if (lock) held = std::unique_lock(*lock);
        written = !keep || keep();
        if (written) fs::rename(temporary, file, error);
    }
    // A rename error lands here too; the temporary is removed in every failing case.
    if (!written || error) {
        fs::remove(temporary, ignored);
        return false;
    }
    // The folder is synced only after a rename that succeeded.
    syncFolder(file.parent_path());
    return true;
}

int removeLeftoverTemporaries(const fs::path& file) {
    std::error_code error;
    auto folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    auto prefix = file.filename().string() + temporarySuffix;
    int removed = 0;
    // The first error in listing the folder ends the sweep, with what was removed so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        auto name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        auto digits = std::string_view(name).substr(prefix.size());
        // At most nine digits fit stol on any platform: "log.tmp-12345" gives pid 12345, while
        // "log.tmp-" or "log.tmp-12a" are skipped.
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        auto pid = static_cast<pid_t>(std::stol(std::string(digits)));
        // kill with signal 0 only probes: success, or EPERM for another user's process, means the
        // pid still runs. The own pid counts as running because this process may be writing.
        bool running = pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
        std::error_code ignored;
        if (running || !it->is_regular_file(ignored)) continue;
        if (fs::remove(it->path(), ignored)) ++removed;
    }
    return removed;
}

std::optional<std::string> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing or unreadable file gives nullopt; an empty one gives an empty string.
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

namespace {

void reportRenameFailed(const fs::path& file, const fs::path& older, const std::error_code& error) {
    static std::mutex mutex;
    // The set lives for the whole process, so each file is reported once, however often its rename
    // fails.
    static std::set<fs::path> reported;
    std::lock_guard lock(mutex);
    if (!reported.insert(file).second) return;
    std::cerr << "vantelo: " << file.string() << " cannot become " << older.filename().string() << " ("
              << error.message() << "); it begins afresh each time it is full instead, its older entries lost"
              << std::endl;
}

}  // namespace

bool appendBounded(const fs::path& file, const std::string& text, std::uintmax_t cap, const std::string& beforeRenaming,
                   std::uintmax_t room) {
    std::string head = beforeRenaming;
    std::error_code error;
    const auto size = fs::file_size(file, error);
    // A missing or empty file never rotates, so one oversized text still gets written. With cap
    // 1000, size 900, head 20, text 70 and room 20, the total is 1010 and the file rotates.
    if (!error && size > 0 && size + head.size() + text.size() + room > cap) {
        if (!head.empty()) {
            std::ofstream older(file, std::ios::app | std::ios::binary);
            // The head ends the old file's last entry, so it goes in before the rename; clearing
            // it keeps it out of the new file.
            older << head;
        }
        head.clear();
        fs::path older = file;
        older += ".1";
        fs::rename(file, older, error);
        if (error) {
            // Appending on would break the bound for good (a folder of the older file's name in
            // the way, a folder that lets no file be renamed): the file begins afresh instead,
            // what it held lost, and standard error says so once for the file.
            reportRenameFailed(file, older, error);
            // Truncating drops what the file held, head included, and the new file holds only the
            // text.
            std::ofstream restarted(file, std::ios::trunc | std::ios::binary);
            if (restarted) restarted << text;
            return static_cast<bool>(restarted.flush());
        }
    }
    std::ofstream out(file, std::ios::app | std::ios::binary);
    // Without a rotation the head goes just before the text.
    if (out) out << head << text;
    return static_cast<bool>(out.flush());
}

}  // namespace foundation
