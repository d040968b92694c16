// What the game knows of its own process: the environment it reads and
// changes, its own program, its id, and whether a process lives.
#include "platform/os/process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace platform {
namespace {

TEST(ProcessTest, TheEnvironmentIsReadAsItIsSetAndUnset) {
    const std::string name = "VAKSOTET_PROCESS_TEST";
    unsetEnvironmentVariable(name);
    EXPECT_EQ(environmentVariable(name), std::nullopt);
    ASSERT_TRUE(setEnvironmentVariable(name, "Vaksötét 1"));
    EXPECT_EQ(environmentVariable(name), "Vaksötét 1");
    EXPECT_EQ(processEnvironment()(name), "Vaksötét 1") << "the look-up reads the process's own";
    ASSERT_TRUE(setEnvironmentVariable(name, ""));
    EXPECT_EQ(environmentVariable(name), "") << "set, if empty";
    unsetEnvironmentVariable(name);
    EXPECT_EQ(processEnvironment()(name), std::nullopt);
}

TEST(ProcessTest, TheRunningProgramIsNamedByItsAbsolutePath) {
    const auto self = ownProgram();
    EXPECT_TRUE(self.is_absolute());
    EXPECT_EQ(self.stem(), "platform_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(self));
}

TEST(ProcessTest, ThisProcessLivesAndNoProcessHasAnImpossibleId) {
    EXPECT_GT(processId(), 0);
    EXPECT_TRUE(processLives(processId()));
    for (long impossible : {0L, -1L, -4096L, 999'999'999'999L}) EXPECT_FALSE(processLives(impossible)) << impossible;
}

TEST(ProcessTest, TheTemporaryFolderIsAFolder) {
    EXPECT_TRUE(std::filesystem::is_directory(temporaryFolder())) << temporaryFolder();
}

}  // namespace
}  // namespace platform
