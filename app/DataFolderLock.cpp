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

// The holder's process id as it wrote it into the lock file, which may take it a moment after it
// took the lock; none when the file cannot be read (another user's).
std::optional<long> writtenHolder(const fs::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    std::optional<long> holder;
    for (int attempt = 0; attempt < 20 && !holder; ++attempt) {
        holder = readHolder(descriptor);
        if (!holder) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(descriptor);
    return holder;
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
    // The folder itself is locked, never the lock file: programs of users with different access
    // to that file (another user's, a folder in its place) would otherwise lock two different
    // things and never see each other. Not handed on to the programs this one starts (a
    // browser, a voice), which could outlive it and keep the folder locked.
    descriptor_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor_ < 0) {
        foundation::log("❌ " + folder.string() + " cannot be opened to lock it: " + std::strerror(errno));
    }
    if (descriptor_ >= 0) {
        while (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) break;  // a file system without locks: run as before
            outcome_ = Outcome::heldByAnother;
            holder_ = lockingProcess(descriptor_);
            if (!holder_) holder_ = writtenHolder(folder / fileName);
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
    // The process id, for a person who looks; a second program asks the kernel first.
    const std::string pid = std::to_string(::getpid()) + "\n";
    const int file = ::open((folder / fileName).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        foundation::log("ℹ️ " + (folder / fileName).string() + " cannot be written: the lock holds, without the process id");
    } else {
        if (::ftruncate(file, 0) != 0 || ::pwrite(file, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
            foundation::log("❌ The process id could not be written into " + (folder / fileName).string() + ": " +
                            std::strerror(errno));
        }
        ::close(file);
    }
}

DataFolderLock::~DataFolderLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace app
