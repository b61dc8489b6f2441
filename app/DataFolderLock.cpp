#include "app/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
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

// The process that holds a lock on the file open as `descriptor`, as the kernel lists it
// ("1: FLOCK  ADVISORY  WRITE 4711 08:01:1234 0 EOF"): the truth even when the holder could not
// write its id into the file (it opened it read-only, or it is a folder).
std::optional<long> lockingProcess(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return std::nullopt;
    std::ostringstream device;
    device << std::hex;
    device.width(2);
    device.fill('0');
    device << major(status.st_dev) << ':';
    device.width(2);
    device << minor(status.st_dev) << ':' << std::dec << status.st_ino;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, file;
        long pid = 0;
        if (fields >> number >> kind >> mode >> access >> pid >> file && kind == "FLOCK" && file == device.str() && pid > 0) return pid;
    }
    return std::nullopt;
}

// The lock file open for the lock. flock needs no write access: a file of another user (a run
// under sudo left it) is locked read-only, and a folder in its place is locked as it is.
int openForTheLock(const fs::path& file, bool& writable) {
    // Not handed on to the programs this one starts (a browser, a voice), which could outlive it
    // and keep the folder locked.
    int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    writable = descriptor >= 0;
    if (descriptor < 0) descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    return descriptor;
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
    bool writable = false;
    descriptor_ = openForTheLock(folder / fileName, writable);
    if (descriptor_ < 0) {
        // Neither written nor read (another user's file that only they may read): the folder
        // itself is locked instead, as every program that meets the same file does.
        descriptor_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (descriptor_ >= 0) {
        while (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) break;  // a file system without locks: run as before
            outcome_ = Outcome::heldByAnother;
            holder_ = lockingProcess(descriptor_);
            // The holder writes its id right after it took the lock: a moment to let it.
            for (int attempt = 0; attempt < 20 && !holder_; ++attempt) {
                holder_ = readHolder(descriptor_);
                if (!holder_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ::close(descriptor_);
            descriptor_ = -1;
            return;
        }
    }
    // Whether the program can keep its files here is the folder's question, not the lock
    // file's: settings and reports are written beside it, through new files and renames.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        outcome_ = Outcome::unusable;
        problem_ = std::strerror(errno);
        return;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (!writable) {
        foundation::log("ℹ️ " + (folder / fileName).string() + " cannot be written: the lock holds, without the process id");
    } else if (::ftruncate(descriptor_, 0) != 0 || ::pwrite(descriptor_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The lock holds all the same; the kernel still names the holder to a second program.
        foundation::log("❌ The process id could not be written into " + (folder / fileName).string() + ": " + std::strerror(errno));
    }
}

DataFolderLock::~DataFolderLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace app
