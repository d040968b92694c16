// What the game knows of its own process: the environment it reads and
// changes, its own program, its id, and whether a process lives.
#include "platform/os/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace platform {
namespace {

TEST(ProcessTest, TheEnvironmentIsReadAsItIsSetAndUnset) {
    const std::string name = "VAKSOTET_PROCESS_TEST";
    os::unsetEnvironmentVariable(name);
    EXPECT_EQ(os::environmentVariable(name), std::nullopt);
    ASSERT_TRUE(os::setEnvironmentVariable(name, "Vaksötét 1"));
    EXPECT_EQ(os::environmentVariable(name), "Vaksötét 1");
    EXPECT_EQ(os::processEnvironment()(name), "Vaksötét 1") << "the look-up reads the process's own";
    ASSERT_TRUE(os::setEnvironmentVariable(name, ""));
    EXPECT_EQ(os::environmentVariable(name), "") << "set, if empty";
    os::unsetEnvironmentVariable(name);
    EXPECT_EQ(os::processEnvironment()(name), std::nullopt);
}

TEST(ProcessTest, TheRunningProgramIsNamedByItsAbsolutePath) {
    const auto self = os::ownProgram();
    EXPECT_TRUE(self.is_absolute());
    EXPECT_EQ(self.stem(), "platform_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(self));
}

TEST(ProcessTest, ThisProcessLivesAndNoProcessHasAnImpossibleId) {
    EXPECT_GT(os::processId(), 0);
    EXPECT_TRUE(os::processLives(os::processId()));
    // The largest long lies beyond any process id the system gives (a 32-bit one on Windows too).
    for (long impossible : {0L, -1L, -4096L, std::numeric_limits<long>::max()})
        EXPECT_FALSE(os::processLives(impossible)) << impossible;
}

TEST(ProcessTest, TheTemporaryFolderIsAFolder) {
    EXPECT_TRUE(std::filesystem::is_directory(os::temporaryFolder())) << os::temporaryFolder();
}

}  // namespace
}  // namespace platform
