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
    std::filesystem::path installed = scratch / "prefix" / "share" / "vaksotet" / "hangok";
};

TEST_F(RecordingsTest, InstalledRecordingsLieInTheSharedFolderBesideTheProgramsFolder) {
    using Places = std::vector<std::filesystem::path>;
    const struct {
        const char* program;
        Places places;
    } cases[] = {
        // The installed tree first from bin/, the Debian package's place first from games/.
        {"/opt/x/bin/vaksotet", {"/opt/x/share/vaksotet/hangok", "/opt/x/share/games/vaksotet/hangok"}},
        {"/usr/bin/vaksotet", {"/usr/share/vaksotet/hangok", "/usr/share/games/vaksotet/hangok"}},
        {"/usr/games/vaksotet", {"/usr/share/games/vaksotet/hangok", "/usr/share/vaksotet/hangok"}},
        {"/home/p/unpacked/usr/games/vaksotet",
         {"/home/p/unpacked/usr/share/games/vaksotet/hangok", "/home/p/unpacked/usr/share/vaksotet/hangok"}},
    };
    for (const auto& c : cases) EXPECT_EQ(app::installedRecordings(c.program), c.places) << c.program;
}

TEST_F(RecordingsTest, FromGamesThePackagesRecordingsAreFound) {
    const auto inPackage = scratch.folder("usr/share/games/vaksotet/hangok");
    const auto found = app::findRecordings(start, scratch / "usr/games/vaksotet");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->where, Recordings::Where::installed);
    EXPECT_EQ(found->folder, inPackage);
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

TEST_F(RecordingsTest, NoneFoundIsOneLineNamingEveryPlaceAndTheWayToGetThem) {
    EXPECT_FALSE(app::findRecordings(start, program));
    EXPECT_FALSE(app::findRecordings(start, ""));
    const std::string message = app::noRecordingsMessage(start, program);
    EXPECT_NE(message.find((start / "hangok").string()), std::string::npos) << message;
    for (const auto& place : app::installedRecordings(program))
        EXPECT_NE(message.find(place.string()), std::string::npos) << message;
    EXPECT_NE(message.find(installed.string()), std::string::npos) << message;
    EXPECT_NE(message.find("./play"), std::string::npos) << message;
    EXPECT_NE(message.find("package"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
}

}  // namespace
