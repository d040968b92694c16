#include "app/recordings.h"

#include <gtest/gtest.h>

#include "support/scratch_folder.h"

namespace {

using app::Recordings;

class RecordingsTest : public ::testing::Test {
protected:
    test_support::ScratchFolder scratch;
    std::filesystem::path start = scratch.folder("start");
    std::filesystem::path program = scratch / "prefix/bin/vaksotet";
    std::filesystem::path installed = scratch / "prefix/share/vaksotet/hangok";
};

TEST_F(RecordingsTest, InstalledRecordingsLieInTheSharedFolderBesideTheProgramsFolder) {
    EXPECT_EQ(app::installedRecordings("/opt/x/bin/vaksotet"), "/opt/x/share/vaksotet/hangok");
    EXPECT_EQ(app::installedRecordings("/usr/bin/vaksotet"), "/usr/share/vaksotet/hangok");
}

TEST_F(RecordingsTest, TheWorkingDirectorysRecordingsComeFirst) {
    scratch.folder("start/hangok");
    scratch.folder("prefix/share/vaksotet/hangok");
    const auto found = app::findRecordings(start, program);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->where, Recordings::Where::workingDirectory);
    EXPECT_EQ(found->folder, start / "hangok");
}

TEST_F(RecordingsTest, ElseTheInstalledOnesAreFound) {
    scratch.folder("prefix/share/vaksotet/hangok");
    scratch.file("start/hangok", "a file, not recordings");
    const auto found = app::findRecordings(start, program);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->where, Recordings::Where::installed);
    EXPECT_EQ(found->folder, installed);
}

TEST_F(RecordingsTest, NoneFoundIsOneLineNamingBothPlacesAndTheWayToGetThem) {
    EXPECT_FALSE(app::findRecordings(start, program));
    EXPECT_FALSE(app::findRecordings(start, ""));
    const std::string message = app::noRecordingsMessage(start, program);
    EXPECT_NE(message.find((start / "hangok").string()), std::string::npos) << message;
    EXPECT_NE(message.find(installed.string()), std::string::npos) << message;
    EXPECT_NE(message.find("./play"), std::string::npos) << message;
    EXPECT_NE(message.find("package"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
}

TEST_F(RecordingsTest, TheRunningProgramIsNamedByItsAbsolutePath) {
    const auto self = app::runningProgram();
    EXPECT_TRUE(self.is_absolute());
    EXPECT_EQ(self.filename(), "app_tests");
}

}  // namespace
