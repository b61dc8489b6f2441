// One program per data folder, whoever runs it: programs of two users who differ in their access
// to the lock file lock one and the same thing.
#include "app/DataFolderLock.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TestEnvironment.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// A locker of the folder run as the user nobody, in a process of its own: its outcome is the
// exit status. With pipes, once it took the folder it writes a byte to `taken` and keeps the lock
// until a byte arrives on `release`.
pid_t lockAsNobody(const fs::path& folder, int taken = -1, int release = -1) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(100);
        int status = 0;
        {
            const DataFolderLock lock(folder);
            status = static_cast<int>(lock.outcome());
            if (lock.outcome() == DataFolderLock::Outcome::taken && taken >= 0) {
                char byte = 1;
                if (::write(taken, &byte, 1) != 1 || ::read(release, &byte, 1) != 1) status = 101;
            }
        }
        ::_exit(status);
    }
    return child;
}

int exitStatus(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class DataFolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root to be played";
        // A folder of the user nobody, with a lock file root left there that only root may
        // read or write (as a run under sudo leaves it).
        fs::create_directories(folder);
        ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
        std::ofstream(folder / DataFolderLock::fileName) << "1\n";
        fs::permissions(folder / DataFolderLock::fileName, fs::perms::owner_read | fs::perms::owner_write);
    }

    vantelo::test::TestEnvironment env;
    const fs::path folder = env.directory() / "shared";
};

TEST_F(DataFolderLockTest, AUserWhoCannotOpenTheLockFileIsKeptOutByOneWhoCan) {
    const DataFolderLock rootLock(folder);
    ASSERT_EQ(rootLock.outcome(), DataFolderLock::Outcome::taken);
    EXPECT_EQ(exitStatus(lockAsNobody(folder)), static_cast<int>(DataFolderLock::Outcome::heldByAnother));
}

TEST_F(DataFolderLockTest, AUserWhoCanOpenTheLockFileIsKeptOutByOneWhoCannot) {
    int taken[2];
    int release[2];
    ASSERT_EQ(::pipe(taken), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t nobody = lockAsNobody(folder, taken[1], release[0]);
    char byte = 0;
    ASSERT_EQ(::read(taken[0], &byte, 1), 1) << "the user nobody took the folder";
    {
        const DataFolderLock rootLock(folder);
        EXPECT_EQ(rootLock.outcome(), DataFolderLock::Outcome::heldByAnother);
        EXPECT_EQ(rootLock.holder(), nobody) << "named as the kernel lists the lock's holder";
    }
    ASSERT_EQ(::write(release[1], &byte, 1), 1);
    EXPECT_EQ(exitStatus(nobody), static_cast<int>(DataFolderLock::Outcome::taken));
    for (int end : {taken[0], taken[1], release[0], release[1]}) ::close(end);

    const DataFolderLock afterwards(folder);
    EXPECT_EQ(afterwards.outcome(), DataFolderLock::Outcome::taken) << "the lock went with its holder";
}

}  // namespace
}  // namespace app
