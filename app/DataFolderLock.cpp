#include "app/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/foundation/Log.h"

namespace app {
namespace fs = std::filesystem;
namespace {

// The process id in the lock file: digits and a newline.
std::optional<long> readHolder(int descriptor) {
    char buffer[32] = {};
    const auto got = ::pread(descriptor, buffer, sizeof buffer - 1, 0);
    if (got <= 0) return std::nullopt;
    long pid = 0;
    const auto [rest, error] = std::from_chars(buffer, buffer + got, pid);
    if (error != std::errc() || rest == buffer || pid <= 0 || (*rest != '\n' && rest != buffer + got)) return std::nullopt;
    return pid;
}

}  // namespace

DataFolderLock::DataFolderLock(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
        outcome_ = Outcome::unusable;
        problem_ = "a file, not a folder";
        return;
    }
    fs::create_directories(folder, error);
    if (error) {
        outcome_ = Outcome::unusable;
        problem_ = error.message();
        return;
    }
    // Not handed on to the programs this one starts (a browser, a voice), which could outlive it
    // and keep the folder locked.
    descriptor_ = ::open((folder / fileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor_ < 0) {
        outcome_ = Outcome::unusable;
        problem_ = std::strerror(errno);
        return;
    }
    while (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return;  // a file system without locks: run as before
        outcome_ = Outcome::heldByAnother;
        // The holder writes its id right after it took the lock: a moment to let it.
        for (int attempt = 0; attempt < 20 && !holder_; ++attempt) {
            holder_ = readHolder(descriptor_);
            if (!holder_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(descriptor_);
        descriptor_ = -1;
        return;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(descriptor_, 0) != 0 || ::pwrite(descriptor_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The lock holds all the same; a second program names no process id.
        foundation::log("❌ The process id could not be written into " + (folder / fileName).string() + ": " + std::strerror(errno));
    }
}

DataFolderLock::~DataFolderLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace app
