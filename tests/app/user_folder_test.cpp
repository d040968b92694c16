/*
 * Tests how prepareUserFolder fails, and a case where it has nothing to do. An unmakeable path
 * gives a one-line message naming that path. A real directory already named hangok in the folder
 * is refused and left as it is. When the recordings already lie in the folder's own hangok, the
 * call succeeds without linking.
 */
#include "app/user_folder.h"

#include <gtest/gtest.h>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class UserFolderTest : public ::testing::Test {
protected:
    test_support::ScratchFolder scratch;
    fs::path recordings = scratch.folder("prefix/share/vaksotet/hangok");
    fs::path folder = app::userFolder(scratch / "home" / ".local" / "state");
};

TEST_F(UserFolderTest, WhatCannotBeMadeIsOneLineNamingThePlaceAndTheReason) {
    // A file sits where a parent folder must go, so the folder cannot be created.
    scratch.file("home/.local/state", "a file where a folder should be");
    auto failure = app::prepareUserFolder(folder, recordings);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find((scratch / "home" / ".local" / "state").string()), std::string::npos) << *failure;
    EXPECT_EQ(failure->find('\n'), std::string::npos);

    const fs::path ownFolder = scratch.folder(fs::path("own") / "vaksotet" / "hangok");
    // This folder already holds a real directory named hangok that is not the recordings. The call
    // must fail, name that directory, and leave it a directory rather than a link.
    failure = app::prepareUserFolder(scratch / "own" / "vaksotet", recordings);
    ASSERT_TRUE(failure) << "a real folder named hangok is the player's, not replaced";
    EXPECT_NE(failure->find(ownFolder.string()), std::string::npos) << *failure;
    EXPECT_TRUE(fs::is_directory(ownFolder) && !fs::is_symlink(ownFolder));
}

TEST_F(UserFolderTest, RecordingsInstalledInTheFolderItselfNeedNoLink) {
    const fs::path installed = scratch.folder(fs::path("installed") / "hangok");
    scratch.file(fs::path("installed") / "hangok" / "menu.wav", "RIFF");
    // Here the recordings folder is the folder's own hangok, so the call returns no error and
    // leaves the directory and its files in place.
    EXPECT_FALSE(app::prepareUserFolder(scratch / "installed", installed));
    EXPECT_TRUE(fs::is_directory(installed) && !fs::is_symlink(installed));
    EXPECT_TRUE(fs::exists(installed / "menu.wav")) << "the recordings are left as they are";
}

}  // namespace
