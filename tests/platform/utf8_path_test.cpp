// Paths and UTF-8: a folder with Hungarian letters in its name keeps them on
// the way from text to path and back, and a file made under such a name is
// found again by the platform's own calls.
#include "platform/files/utf8_path.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/files.h"
#include "support/scratch_folder.h"

namespace platform {
namespace {

TEST(Utf8PathTest, NamesKeepTheirLettersBothWays) {
    const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    for (const std::string name : {"Vaksötét", "Játékok", "őű ŐŰ éá", "szamok.wav", "a b"}) {
        const std::filesystem::path path = pathOfUtf8(name);
        EXPECT_EQ(utf8Of(path), name);
        EXPECT_TRUE(path.u8string() == std::u8string(name.begin(), name.end())) << name;
        EXPECT_EQ(utf8Of(pathOfUtf8("Játékok") / path), "Játékok" + std::string(1, separator) + name);
    }
    EXPECT_EQ(utf8Of(pathOfUtf8("")), "");
}

TEST(Utf8PathTest, AFileUnderAHungarianNameIsFoundByItsUtf8Path) {
    test_support::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.folder(pathOfUtf8("Játékok Vaksötét"));
    const std::filesystem::path file = folder / pathOfUtf8("számok.wav");
    std::ofstream(file, std::ios::binary) << "RIFF";
    ASSERT_TRUE(std::filesystem::is_regular_file(file));

    const os::InputFile opened = os::openRegularFile(utf8Of(file));
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_EQ(opened.size(), 4u);
    const auto stamp = os::stampOf(utf8Of(file));
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->size, 4);
    EXPECT_EQ(os::openRegularFile(utf8Of(folder)).refusal(), os::OpenRefusal::folder);
}

}  // namespace
}  // namespace platform
