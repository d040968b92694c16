/*
 * Tests where the recordings folder "hangok" is looked for. installedRecordings derives the
 * candidate install places, in order, from the program's path. findRecordings prefers a hangok
 * directory in the starting folder and otherwise takes an installed one, reporting which kind it
 * found. noRecordingsMessage lists every place it tried. kBesideTheProgram picks the platform's
 * layout, both for the fixture and for which table of cases runs.
 */
#include "app/recordings.h"

#include <gtest/gtest.h>

#include <span>

#include "support/scratch_folder.h"

namespace {

using app::Recordings;

// On Windows the zip and the installer put the recordings beside the program;
// elsewhere they lie in the shared data folder beside the programs' folder.
#ifdef _WIN32
constexpr bool kBesideTheProgram = true;
#else
// This flag decides both the installed path built in the fixture and the set of layout cases
// checked.
constexpr bool kBesideTheProgram = false;
#endif

class RecordingsTest : public ::testing::Test {
protected:
    test_support::ScratchFolder scratch;
    std::filesystem::path start = scratch.folder("start");
    std::filesystem::path program = scratch / "prefix" / "bin" / "vaksotet";
    // On Windows the recordings sit in the program's own folder; elsewhere they sit under
    // share/vaksotet next to bin.
    std::filesystem::path installed = kBesideTheProgram ? scratch / "prefix" / "bin" / "hangok"
                                                        : scratch / "prefix" / "share" / "vaksotet" / "hangok";
};

TEST_F(RecordingsTest, InstalledRecordingsLieWhereThePackagesPutThem) {
    struct Case {
        const char* program;
        std::vector<std::filesystem::path> places;
    };
    // For a program in bin/ the share/vaksotet place comes first; for one in games/ the
    // share/games place comes first. Each layout lists the other as a fallback.
    const Case linuxCases[] = {
        // The installed tree first from bin/, the Debian package's place first from games/.
        {"/opt/x/bin/vaksotet", {"/opt/x/share/vaksotet/hangok", "/opt/x/share/games/vaksotet/hangok"}},
        {"/usr/bin/vaksotet", {"/usr/share/vaksotet/hangok", "/usr/share/games/vaksotet/hangok"}},
        {"/usr/games/vaksotet", {"/usr/share/games/vaksotet/hangok", "/usr/share/vaksotet/hangok"}},
        {"/home/p/unpacked/usr/games/vaksotet",
         {"/home/p/unpacked/usr/share/games/vaksotet/hangok", "/home/p/unpacked/usr/share/vaksotet/hangok"}},
    }, windowsCases[] = {
        {"C:/Users/p/AppData/Local/Programs/Vaksotet/vaksotet.exe",
         {"C:/Users/p/AppData/Local/Programs/Vaksotet/hangok"}},
        {"D:/games/vaksotet-1.0.0-win64/vaksotet.exe", {"D:/games/vaksotet-1.0.0-win64/hangok"}},
    };
    // The span picks one table, so only the current platform's cases run.
    for (const Case& c : kBesideTheProgram ? std::span<const Case>(windowsCases) : std::span<const Case>(linuxCases))
        EXPECT_EQ(app::installedRecordings(c.program), c.places) << c.program;
}

TEST_F(RecordingsTest, FromGamesThePackagesRecordingsAreFound) {
    if (kBesideTheProgram) GTEST_SKIP() << "the Debian package's layout";
    const auto inPackage = scratch.folder("usr/share/games/vaksotet/hangok");
    // A program in usr/games must find share/games/vaksotet/hangok even though no share/vaksotet
    // place exists.
    const auto found = app::findRecordings(start, scratch / "usr/games/vaksotet");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->where, Recordings::Where::installed);
    EXPECT_EQ(found->folder, inPackage);
}

TEST_F(RecordingsTest, TheWorkingDirectorysRecordingsComeFirst) {
    scratch.folder("start/hangok");
    // Both places exist, and the starting folder's hangok must win.
    std::filesystem::create_directories(installed);
    const auto found = app::findRecordings(start, program);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->where, Recordings::Where::workingDirectory);
    EXPECT_EQ(found->folder, start / "hangok");
}

TEST_F(RecordingsTest, ElseTheInstalledOnesAreFound) {
    std::filesystem::create_directories(installed);
    // A plain file named hangok in the starting folder is skipped, since only a directory counts.
    scratch.file("start/hangok", "a file, not recordings");
    const auto found = app::findRecordings(start, program);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->where, Recordings::Where::installed);
    EXPECT_EQ(found->folder, installed);
}

TEST_F(RecordingsTest, NoneFoundIsOneLineNamingEveryPlaceAndTheWayToGetThem) {
    EXPECT_FALSE(app::findRecordings(start, program));
    // An empty program path also finds nothing and does not fail.
    EXPECT_FALSE(app::findRecordings(start, ""));
    // The message must name the starting folder's hangok and each installed place, mention
    // "./play" and a package, and stay on one line.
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
