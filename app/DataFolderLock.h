#pragma once
// One program per data folder. Two programs on one folder would each write their settings at
// the end over the other's, so the program takes an exclusive lock (flock) on the folder itself
// for as long as it runs, and writes its process id into the file "vantelo.lock" in it for a
// person to read (a second program asks the kernel who holds the lock, and reads the file only
// when the kernel does not say). The kernel lets go of the lock when the process ends, however it
// ends, so a program that crashed leaves nothing to clean up; the file itself stays.
//
// Always the folder, whatever the program may do with the lock file: two programs whose users
// differ in their access to it (a file left by a run under another user, a folder in its place)
// lock the same thing. A lock file it cannot write is left as it is, the lock holds without the
// process id. Taking the lock also makes the folder, so it is where the program learns whether it
// can write there at all: the folder decides that, not the lock file.
#include <filesystem>
#include <optional>
#include <string>

namespace app {

class DataFolderLock {
public:
    enum class Outcome {
        taken,          // this program has the folder (or the file system knows no locks)
        heldByAnother,  // another program has it: see holder()
        unusable,       // the folder cannot be made or written: see problem()
    };

    static constexpr const char* fileName = "vantelo.lock";

    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    Outcome outcome() const { return outcome_; }
    // The other program's process id: as the kernel lists the lock's holder, else as it wrote it
    // into the lock file.
    std::optional<long> holder() const { return holder_; }
    // Why the folder cannot be used ("a file, not a folder", "Permission denied").
    const std::string& problem() const { return problem_; }

private:
    int descriptor_ = -1;
    Outcome outcome_ = Outcome::taken;
    std::optional<long> holder_;
    std::string problem_;
};

}  // namespace app
