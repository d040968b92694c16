#include "app/play_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/utf8_path.h"

namespace {

namespace fs = std::filesystem;

// The files the player named keep every letter: on Windows a path made from
// narrow text would be read in the ANSI code page, where ő is not.
TEST(PlayFolderTest, AnchoredPathsAreAbsoluteAndKeepEveryLetter) {
    const std::string elsewhere = platform::utf8Of(fs::current_path().root_path() / platform::pathOfUtf8("játékok") /
                                                  platform::pathOfUtf8("ő.trace"));
    struct Case {
        std::string given, anchored;
    };
    const Case cases[] = {
        {"harc-ő.trace", platform::utf8Of(fs::current_path() / platform::pathOfUtf8("harc-ő.trace"))},
        {elsewhere, elsewhere},  // already absolute: as it was
    };
    for (const Case& c : cases) {
        app::Options options;
        options.replay = c.given;
        options.render = c.given + ".wav";
        app::anchorPaths(options);
        EXPECT_EQ(options.replay, c.anchored) << c.given;
        EXPECT_EQ(options.render, c.anchored + ".wav") << c.given;
        EXPECT_TRUE(platform::pathOfUtf8(*options.render).is_absolute()) << *options.render;
    }
}

TEST(PlayFolderTest, PathsNotGivenStayUnset) {
    app::Options options;
    app::anchorPaths(options);
    EXPECT_FALSE(options.replay);
    EXPECT_FALSE(options.render);
}

}  // namespace
