// Where no link can be made, the per-user folder's recordings are a copy of
// the installed ones: made whole, kept while current, made again when the
// installed recordings change, and never made over the player's own folder.
#include "app/recordings_copy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/user_folder.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode so its bytes can be compared with what was written.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Installed recordings live under game/hangok and the user folder is state/vaksotet, with the copy
// placed at its hangok. scratch is declared first, so it exists before the path members call
// folder() on it.
class RecordingsCopyTest : public ::testing::Test {
protected:
    test_support::ScratchFolder scratch;
    fs::path recordings = scratch.folder("game/hangok");
    fs::path folder = scratch.folder("state/vaksotet");
    fs::path copy = folder / "hangok";

    // Three recordings are written, one of them under en/, so the test shows nested folders are
    // copied too.
    void SetUp() override {
        scratch.file("game/hangok/menu/ujjatek.wav", "new game");
        scratch.file("game/hangok/szamok/1.wav", "one");
        scratch.file("game/hangok/en/menu/ujjatek.wav", "New game");
    }
};

// A nullopt result from copyRecordings means success.
TEST_F(RecordingsCopyTest, TheCopyHoldsEveryRecordingAndIsMarkedAsTheGamesOwn) {
    ASSERT_EQ(app::copyRecordings(copy, recordings), std::nullopt);
    EXPECT_EQ(contents(copy / "menu/ujjatek.wav"), "new game");
    EXPECT_EQ(contents(copy / "szamok/1.wav"), "one");
    EXPECT_EQ(contents(copy / "en/menu/ujjatek.wav"), "New game");
    EXPECT_TRUE(app::isRecordingsCopy(copy));
    EXPECT_FALSE(app::isRecordingsCopy(recordings)) << "the installed recordings are no copy";
    // No ".hangok.new" staging folder may be left beside the copy.
    EXPECT_FALSE(fs::exists(folder / ".hangok.new"));
}

TEST_F(RecordingsCopyTest, ACurrentCopyIsKeptAndAChangedRecordingMakesItAgain) {
    ASSERT_EQ(app::copyRecordings(copy, recordings), std::nullopt);
    // A stray file planted in the copy shows whether a later call rebuilt the copy or kept it.
    scratch.file("state/vaksotet/hangok/left-by-the-first-copy", "");
    ASSERT_EQ(app::copyRecordings(copy, recordings), std::nullopt);
    EXPECT_TRUE(fs::exists(copy / "left-by-the-first-copy")) << "a current copy is not made again";

    // Rewritten with the same size: its time tells.
    scratch.file("game/hangok/szamok/1.wav", "egy");
    // The rewrite keeps the same size, so the clock is moved an hour forward to make the change
    // show in the file's modification time.
    fs::last_write_time(recordings / "szamok/1.wav",
                        fs::last_write_time(recordings / "szamok/1.wav") + std::chrono::hours(1));
    ASSERT_EQ(app::copyRecordings(copy, recordings), std::nullopt);
    EXPECT_EQ(contents(copy / "szamok/1.wav"), "egy");
    // The stray file is gone, which shows the copy was made again whole rather than patched.
    EXPECT_FALSE(fs::exists(copy / "left-by-the-first-copy"));

    scratch.file("game/hangok/szamok/2.wav", "two");
    ASSERT_EQ(app::copyRecordings(copy, recordings), std::nullopt);
    EXPECT_EQ(contents(copy / "szamok/2.wav"), "two") << "a recording added";
}

TEST_F(RecordingsCopyTest, TheUserFolderKeepsItsCopyCurrentInsteadOfLinking) {
    ASSERT_EQ(app::copyRecordings(copy, recordings), std::nullopt);
    scratch.file("game/hangok/szamok/2.wav", "two");
    // With a copy already present, prepareUserFolder brings it up to date rather than replacing it
    // with a symbolic link.
    ASSERT_EQ(app::prepareUserFolder(folder, recordings), std::nullopt);
    EXPECT_FALSE(fs::is_symlink(copy));
    EXPECT_EQ(contents(copy / "szamok/2.wav"), "two");
}

TEST_F(RecordingsCopyTest, MissingRecordingsAreOneLineNamingThemAndLeaveTheCopyAlone) {
    ASSERT_EQ(app::copyRecordings(copy, recordings), std::nullopt);
    // The source folder does not exist. The message must name that path on one line, and the
    // existing copy must stay as it was.
    const auto failure = app::copyRecordings(copy, scratch / "gone/hangok");
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find((scratch / "gone/hangok").string()), std::string::npos) << *failure;
    EXPECT_EQ(failure->find('\n'), std::string::npos);
    EXPECT_EQ(contents(copy / "szamok/1.wav"), "one");
}

}  // namespace
