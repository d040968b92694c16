// The per-user folder as a POSIX system makes it: private to the player
// (mode 0700), its recordings a symbolic link.
#include "app/user_folder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The expected folder path shows that userFolder appends "vaksotet" to the state base it is given.
class PosixUserFolderTest : public ::testing::Test {
protected:
    test_support::ScratchFolder scratch;
    fs::path recordings = scratch.folder("prefix/share/vaksotet/hangok");
    fs::path folder = app::userFolder(scratch / "home/.local/state");
};

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so a folder compares equal to 0700.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST_F(PosixUserFolderTest, AMissingFolderIsMadePrivateWithItsParentsAndLinksTheRecordings) {
    ASSERT_EQ(app::prepareUserFolder(folder, recordings), std::nullopt);
    EXPECT_EQ(folder, scratch / "home/.local/state/vaksotet");
    EXPECT_EQ(modeOf(folder), 0700u);
    // Parents that prepareUserFolder creates, such as .local, are made 0700 as well, not only the
    // final folder.
    EXPECT_EQ(modeOf(scratch / "home/.local"), 0700u);
    ASSERT_TRUE(fs::is_symlink(folder / "hangok"));
    // The link holds the recordings' path exactly as it was given.
    EXPECT_EQ(fs::read_symlink(folder / "hangok"), recordings);
}

TEST_F(PosixUserFolderTest, AnExistingFolderKeepsItsFilesAndItsLinkFollowsTheRecordings) {
    ASSERT_EQ(app::prepareUserFolder(folder, recordings), std::nullopt);
    scratch.file("home/.local/state/vaksotet/szamok.wav", "kept");
    const fs::path moved = scratch.folder("elsewhere/share/vaksotet/hangok");

    // When the recordings move, a later call points the link at the new place, keeps the player's
    // other files and leaves no ".hangok.new" behind.
    ASSERT_EQ(app::prepareUserFolder(folder, moved), std::nullopt);
    EXPECT_EQ(fs::read_symlink(folder / "hangok"), moved);
    EXPECT_TRUE(fs::exists(folder / "szamok.wav"));
    EXPECT_FALSE(fs::exists(folder / ".hangok.new"));
    // Running again with the same recordings must succeed and leave the link unchanged.
    ASSERT_EQ(app::prepareUserFolder(folder, moved), std::nullopt) << "a second start changes nothing";
    EXPECT_EQ(fs::read_symlink(folder / "hangok"), moved);
}

}  // namespace
