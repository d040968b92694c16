// Process facts that only a POSIX system shows: a child that ended, and
// TMPDIR naming the temporary folder.
#include "platform/os/process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

TEST(PosixProcess, AnEndedChildNoLongerLives) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(os::processLives(child)) << "not yet reaped";
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(os::processLives(child));
}

TEST(PosixProcess, TmpdirNamesTheTemporaryFolderElseTmp) {
    const auto saved = os::environmentVariable("TMPDIR");
    os::setEnvironmentVariable("TMPDIR", "/var/tmp/vaksotet");
    EXPECT_EQ(os::temporaryFolder(), "/var/tmp/vaksotet");
    os::setEnvironmentVariable("TMPDIR", "");
    EXPECT_EQ(os::temporaryFolder(), "/tmp");
    os::unsetEnvironmentVariable("TMPDIR");
    EXPECT_EQ(os::temporaryFolder(), "/tmp");
    if (saved) os::setEnvironmentVariable("TMPDIR", *saved);
}

}  // namespace
}  // namespace platform
