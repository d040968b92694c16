/*
 * Tests the wave layer's file helpers that behave alike on every system: fault texts kept alive by
 * lastingText, whole and partial reads, saves through a temporary beside the target, and the
 * removal of temporaries left by processes that no longer run. Faults arrive as thrown `const
 * char*` texts, which each test catches and compares. Every test works in its own TempFolder, and
 * entriesIn counts what a save left beside its file.
 */
#include "wave/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/os/process.h"
#include "wave/wav_bytes.h"

using namespace wavtest;

namespace {

// fileFault("clip.wav", "a fault") gives "clip.wav: a fault", the same pointer that lastingText
// returned for that text.
TEST(LastingTextTest, EqualTextsShareOneCopyThatOutlivesTheCaller) {
    const char* first = nullptr;
    {
        std::string text = "clip.wav: a fault";
        first = wave::lastingText(text);
        // Overwriting the string before it is freed shows that the returned pointer is not a view
        // of the caller's text.
        text.assign(text.size(), 'x');
    }
    EXPECT_STREQ(first, "clip.wav: a fault");
    EXPECT_EQ(wave::lastingText("clip.wav: a fault"), first);
    EXPECT_NE(wave::lastingText("clip.wav: another fault"), first);
    EXPECT_EQ(wave::fileFault("clip.wav", "a fault"), first);
}

TEST(ReadWholeFileTest, ReadsEveryByte) {
    TempFolder folder;
    Bytes content(100000);
    // i * 7 cut to a byte repeats only every 256 bytes, so a dropped or shifted byte changes the
    // comparison.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 7);
    writeFile(folder / "big.bin", content);
    EXPECT_EQ(wave::readWholeFile(folder / "big.bin"), content);
}

TEST(ReadWholeFileTest, AFileCutShortWhileItIsReadIsAFaultNamingIt) {
    TempFolder folder;
    const std::string path = folder / "cut.wav";
    writeFile(path, Bytes(100000, 7));
    wave::FileSource source(path);
    ASSERT_EQ(source.size(), 100000u);
    // The source measured 100000 bytes. A read at 99000 now falls past the new end at 1000, and it
    // must fail rather than hand back bytes the file no longer has.
    std::filesystem::resize_file(path, 1000);
    Bytes into(10);
    try {
        source.copyTo(99000, into);
        FAIL() << "bytes past the end were made up";
    } catch (const char* message) {
        EXPECT_EQ(std::string(message), path + ": the file shrank while it was read");
    }
}

TEST(WriteFileAtomicallyTest, PiecesFollowOneAnotherInTheNewFile) {
    TempFolder folder;
    const std::string target = folder / "out.wav";
    writeFile(target, bytesOf("old content that is longer"));
    const Bytes first = bytesOf("head"), second = bytesOf("-tail"), empty;
    // The empty piece adds nothing. The old, longer content must not linger past "head-tail", and
    // no temporary may remain.
    wave::writeFileAtomically(target, {first, empty, second});
    EXPECT_EQ(readFile(target), bytesOf("head-tail"));
    EXPECT_EQ(entriesIn(folder.path()), 1);
    wave::writeFileAtomically(target, {second});
    EXPECT_EQ(readFile(target), bytesOf("-tail")) << "a second save replaces the first";
    EXPECT_EQ(entriesIn(folder.path()), 1);
}

TEST(WriteFileAtomicallyTest, AFolderThatIsNotThereIsAFaultNamingTheFile) {
    TempFolder folder;
    // No temporary can be created beside a target whose folders are missing. Only the start of the
    // message is checked, because the system's text follows it.
    const std::string target = folder / "no/such/szamok.wav";
    try {
        wave::writeFileAtomically(target, {bytesOf("x")});
        FAIL() << "written where no folder is";
    } catch (const char* message) {
        EXPECT_TRUE(std::string(message).starts_with(target + ": cannot create a file beside it: ")) << message;
    }
}

// No process can have the id 999999999: its temporaries are stale wherever the game runs.
TEST(RemoveStaleTemporariesTest, OnlyThoseOfProcessesThatNoLongerRunGo) {
    TempFolder folder;
    const std::string gone = "999999999", alive = std::to_string(platform::os::processId());
    // The bool tells whether a file must be removed. Only names of the form target.pid.counter.tmp
    // with a pid that no longer runs qualify, so a missing counter or another target keeps the
    // file.
    const std::pair<std::string, bool> files[] = {
        {"szamok.wav." + gone + ".0.tmp", true},
        {"szamok.wav." + alive + ".1.tmp", false},  // a save still under way
        {"szamok.wav", false},
        {"szamok.wav." + gone + ".tmp", false},
        {"other.wav." + gone + ".0.tmp", false},
    };
    for (const auto& [name, removed] : files) writeFile(folder / name, bytesOf("x"));
    // This directory has a stale temporary's name but is not a file, so it must be left in place.
    std::filesystem::create_directory(folder.path() / ("szamok.wav." + gone + ".3.tmp"));

    wave::removeStaleTemporaries(folder / "szamok.wav");
    for (const auto& [name, removed] : files)
        EXPECT_EQ(std::filesystem::exists(folder / name), !removed) << name;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / ("szamok.wav." + gone + ".3.tmp")))
        << "a folder is no file of ours";
}

// removeStaleTemporaries must not throw when the target's folder does not exist.
TEST(RemoveStaleTemporariesTest, AMissingFolderIsNothingToDo) {
    TempFolder folder;
    EXPECT_NO_THROW(wave::removeStaleTemporaries(folder / "no/such/szamok.wav"));
}

}  // namespace
