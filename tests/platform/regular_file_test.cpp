// Files through the platform's own calls: what is no file is refused, reads
// go where they are asked, whole reads take every byte as it is, a file's
// stamp follows its content, new files are made whole and a replace leaves
// the new file in the old one's place.
#include "platform/files/regular_file.h"
#include "platform/os/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Bytes that differ from their neighbours, with every value among them (CR, LF and NUL too).
Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 256) & 0xff);
    return bytes;
}

std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class FilesTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const Bytes& bytes) {
        const fs::path path = scratch / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << textOf(bytes);
        return path.string();
    }
    std::string contentOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    test_support::ScratchFolder scratch;
};

TEST_F(FilesTest, AFolderOrNothingAtThePathIsRefusedWithItsReason) {
    EXPECT_EQ(os::openRegularFile(scratch.path().string()).refusal(), os::OpenRefusal::folder);
    EXPECT_EQ(readRegularFile(scratch.path().string()).refusal, os::OpenRefusal::folder);
    const os::InputFile missing = os::openRegularFile((scratch / "missing.wav").string());
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.refusal(), os::OpenRefusal::systemError);
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(missing.error().message().empty()) << "the system's words for it";
    const os::InputFile belowAFile = os::openRegularFile(write("plain", pattern(3)) + "/below");
    EXPECT_EQ(belowAFile.error(), std::errc::not_a_directory);
}

TEST_F(FilesTest, PositionedReadsReadWhereTheyAreAskedAndStopAtTheEnd) {
    const Bytes content = pattern(200'000);
    const os::InputFile file = os::openRegularFile(write("big.bin", content));
    ASSERT_TRUE(file);
    EXPECT_EQ(file.size(), content.size());

    const struct {
        std::uint64_t offset;
        std::size_t asked, got;
    } cases[] = {
        {0, 10, 10}, {150'000, 1000, 1000}, {70'000, 0, 0},
        {199'990, 100, 10},  // cut at the end of the file
        {200'000, 5, 0}, {300'000, 5, 0},
    };
    for (const auto& c : cases) {
        Bytes into(c.asked, 0xee);
        const os::InputFile::Read read = file.readAt(c.offset, into);
        EXPECT_FALSE(read.error) << c.offset;
        ASSERT_EQ(read.count, c.got) << c.offset;
        EXPECT_TRUE(std::equal(into.begin(), into.begin() + c.got, content.begin() + c.offset)) << c.offset;
    }
    // Reads keep no place of their own: one read does not move the next.
    Bytes first(4), between(50), again(4);
    file.readAt(1000, first);
    file.readAt(5, between);
    file.readAt(1000, again);
    EXPECT_EQ(first, again);
    EXPECT_TRUE(std::equal(between.begin(), between.end(), content.begin() + 5));
}

TEST_F(FilesTest, AWholeReadTakesEveryByteAsItIsUpToTheLimit) {
    const Bytes content = pattern(200'001);  // more than one read's worth, CR, LF and NUL among them
    const os::InputFile file = os::openRegularFile(write("whole.bin", content));
    ASSERT_TRUE(file);
    WholeFile whole = readWhole(file);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole.bytes, textOf(content));

    EXPECT_EQ(readWhole(file, 70'000).bytes, textOf(content).substr(0, 70'000));
    EXPECT_EQ(readWhole(file, 0).bytes, "");
    EXPECT_EQ(readRegularFile(write("empty", {})).text, "");
    const FileText text = readRegularFile(write("text.conf", Bytes{'a', '\r', '\n', 'b', '\n'}));
    ASSERT_TRUE(text);
    EXPECT_EQ(text.text, "a\r\nb\n") << "no line ends are changed";
}

TEST_F(FilesTest, AWholeReadReachesTheEndOfAFileThatGrewSinceItWasOpened) {
    const std::string path = write("trace", pattern(100));
    const os::InputFile file = os::openRegularFile(path);
    ASSERT_TRUE(file);
    std::ofstream(path, std::ios::binary | std::ios::app) << "more";
    EXPECT_EQ(file.size(), 100u) << "as it was when opened";
    EXPECT_EQ(readWhole(file).bytes, textOf(pattern(100)) + "more");
}

TEST_F(FilesTest, TheStampChangesWithTheContentAndItsTime) {
    const std::string path = write("szamok.wav", pattern(100));
    const auto first = os::stampOf(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 100);
    EXPECT_EQ(os::stampOf(path), first) << "nothing changed";

    write("szamok.wav", pattern(101));
    const auto longer = os::stampOf(path);
    ASSERT_TRUE(longer);
    EXPECT_NE(longer, first);

    // The same length written again: only its time tells.
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(10));
    const auto older = os::stampOf(path);
    write("szamok.wav", pattern(101));
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(10));
    EXPECT_NE(os::stampOf(path), older);

    EXPECT_FALSE(os::stampOf((scratch / "missing.wav").string()));
    EXPECT_FALSE(os::stampOf(scratch.path().string()));
}

TEST_F(FilesTest, OnlyAnOwnRegularFileCountsAsOurs) {
    EXPECT_TRUE(os::isOwnRegularFile(write("ours.tmp", pattern(1))));
    EXPECT_FALSE(os::isOwnRegularFile(scratch.folder("a folder").string()));
    EXPECT_FALSE(os::isOwnRegularFile((scratch / "missing").string()));
}

TEST_F(FilesTest, ANewFileIsMadeOnlyWhereNoneIsAndHoldsWhatWasWritten) {
    const std::string path = (scratch / "new.wav").string();
    os::OutputFile file = os::OutputFile::createNew(path);
    ASSERT_TRUE(file) << file.error().message();
    EXPECT_EQ(file.path(), path);
    EXPECT_FALSE(file.write(pattern(70'000)));
    EXPECT_FALSE(file.write(std::string_view("tail")));
    EXPECT_FALSE(file.close());
    EXPECT_EQ(contentOf(path), textOf(pattern(70'000)) + "tail");

    const os::OutputFile again = os::OutputFile::createNew(path);
    EXPECT_FALSE(again);
    EXPECT_EQ(again.error(), std::errc::file_exists);
    EXPECT_EQ(contentOf(path), textOf(pattern(70'000)) + "tail") << "the file there is left alone";
    EXPECT_TRUE(os::OutputFile::createNew((scratch / "no/such/folder/x").string()).error());
}

TEST_F(FilesTest, PrivateFilesGetNamesOfTheirOwnAfterThePrefix) {
    const std::string prefix = (scratch / "vaksotet-alsoft-7-").string();
    os::OutputFile first = os::OutputFile::createPrivate(prefix);
    os::OutputFile second = os::OutputFile::createPrivate(prefix);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.path(), second.path());
    for (os::OutputFile* file : {&first, &second}) {
        EXPECT_TRUE(file->path().starts_with(prefix)) << file->path();
        EXPECT_GT(file->path().size(), prefix.size());
        EXPECT_FALSE(file->write(std::string_view("periods = 3\n")));
        EXPECT_FALSE(file->close());
        EXPECT_EQ(contentOf(file->path()), "periods = 3\n");
    }
}

TEST_F(FilesTest, AReplaceLeavesTheNewFileInTheOldOnesPlaceAndNothingElse) {
    const std::string file = write("szamok.wav", pattern(5000));
    const std::string replacement = write("szamok.wav.1.0.tmp", pattern(3));
    EXPECT_FALSE(os::replaceFile(replacement, file));
    EXPECT_EQ(contentOf(file), textOf(pattern(3)));
    EXPECT_FALSE(fs::exists(replacement));
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);

    // Where there was none, the new file simply takes the name.
    const std::string fresh = (scratch / "fresh.wav").string();
    EXPECT_FALSE(os::replaceFile(write("fresh.tmp", pattern(9)), fresh));
    EXPECT_EQ(contentOf(fresh), textOf(pattern(9)));

    EXPECT_TRUE(os::replaceFile((scratch / "missing.tmp").string(), file));
    EXPECT_EQ(contentOf(file), textOf(pattern(3))) << "a failed replace leaves the file as it was";
}

}  // namespace
}  // namespace platform
