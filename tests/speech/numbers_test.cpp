/*
 * Tests speech::its, which gives the decimal text of an int, and speech::szbesz, which joins
 * number clips into "szamok.wav" in the working directory. The fixtures write every clip into a
 * temporary folder and then make that folder the working directory. Each clip's samples are its
 * own name, so the joined file's samples show which clips were used and in what order. In the
 * Hungarian cases, values with no spoken form leave the earlier "szamok.wav" as it was. The error
 * cases check the thrown C string and that the earlier file survives or that none is made.
 */
#include "speech/numbers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "wave/wav_bytes.h"
#include "wave/wave.h"
#include "support/system_text.h"

using namespace wavtest;
namespace fs = std::filesystem;

namespace {

// INT_MIN is included because its negation does not fit in an int, and its text must still come
// out whole.
TEST(ItsTest, WritesTheDecimalTextOfAnInt) {
    const std::pair<int, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {120, "120"}, {12345, "12345"}, {-5, "-5"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(speech::its(value), text) << value;
}

// 24 clips: the digits, the tens, and five more that the Hungarian cases below use.
const char* const kClips[] = {
    "0.wav",  "1.wav",  "2.wav",  "3.wav",  "4.wav",     "5.wav",      "6.wav",    "7.wav",
    "8.wav",  "9.wav",  "10.wav", "20.wav", "30.wav",    "40.wav",     "50.wav",   "60.wav",
    "70.wav", "80.wav", "90.wav", "tizen.wav", "huszon.wav", "ures.wav", "100.wav", "1000.wav",
};

// Runs each test in a folder of its own holding hangok/szamok/ with every
// clip; a clip's samples are the bytes of its own name, so the samples of
// "szamok.wav" spell out which clips were joined, in order.
class SzbeszTest : public ::testing::Test {
protected:
    // previous_ is saved before anything else so that TearDown can restore it. The clips are
    // written by absolute path, and the working directory changes only after they all exist.
    void SetUp() override {
        previous_ = fs::current_path();
        fs::create_directories(folder_.path() / "hangok/szamok");
        for (const char* clip : kClips) writeClip(clip, pcmClip(bytesOf(clip)));
        fs::current_path(folder_.path());
    }
    // Restoring the directory here means the process no longer sits in the folder when that folder
    // is removed.
    void TearDown() override { fs::current_path(previous_); }

    void writeClip(const std::string& name, const Bytes& bytes) {
        writeFile(folder_.path() / "hangok/szamok" / name, bytes);
    }
    fs::path output() const { return folder_.path() / "szamok.wav"; }

    // Reads "szamok.wav" relative to the working directory and returns its sample bytes as text.
    static std::string spokenClips() {
        const CWave spoken("szamok.wav");
        auto samples = spoken.getSampleData();
        return std::string(samples.begin(), samples.end());
    }

private:
    TempFolder folder_;
    fs::path previous_;
};

TEST_F(SzbeszTest, WritesTheClipsOfTheValueInOrder) {
    // As the cases show: 11 to 19 begin with tizen.wav, 21 to 29 with huszon.wav, and 100 to 199
    // with ures.wav before 100.wav (101 gives ures.wav100.wavures.wav1.wav). From 200 up, the
    // digit comes before 100.wav, and 5000 gives 1000.wav alone.
    const std::pair<int, const char*> cases[] = {
        {0, "0.wav"},
        {7, "7.wav"},
        {10, "10.wav"},
        {11, "tizen.wav1.wav"},
        {20, "20.wav"},
        {25, "huszon.wav5.wav"},
        {47, "40.wav7.wav"},
        {90, "90.wav"},
        {100, "ures.wav100.wav"},
        {101, "ures.wav100.wavures.wav1.wav"},
        {110, "ures.wav100.wav10.wav"},
        {115, "ures.wav100.wavtizen.wav5.wav"},
        {121, "ures.wav100.wavhuszon.wav1.wav"},
        {200, "2.wav100.wav"},
        {305, "3.wav100.wavures.wav5.wav"},
        {999, "9.wav100.wav90.wav9.wav"},
        {1000, "1000.wav"},
        {5000, "1000.wav"},
        // No spoken form: the number said before stays.
        {1001, "<earlier>"},
        {12345, "<earlier>"},
        {-5, "<earlier>"},
    };
    for (const auto& [value, clips] : cases) {
        SCOPED_TRACE(value);
        // Before each case, "szamok.wav" is reset to an "<earlier>" clip, so a value with no
        // spoken form shows that text still there. szbesz returns 0 even in those cases.
        CWave::fromBytes(pcmClip(bytesOf("<earlier>")), "szamok.wav").saveToFile();
        EXPECT_EQ(speech::szbesz(value), 0);
        EXPECT_EQ(spokenClips(), clips);
    }
}

// The joined file is compared byte for byte with a freshly built PCM clip of the joined samples,
// so its header lengths must match the joined data.
TEST_F(SzbeszTest, JoinedFileIsAWholePcmClip) {
    speech::szbesz(121);
    EXPECT_EQ(readFile(output()), pcmClip(bytesOf("ures.wav100.wavhuszon.wav1.wav")));
}

// No earlier file exists in this fixture, so a failing value must not create one.
TEST_F(SzbeszTest, ValueWithoutASpokenFormWritesNoFile) {
    speech::szbesz(1001);
    speech::szbesz(12345);
    EXPECT_FALSE(fs::exists(output()));
}

// Rewriting 7.wav between two calls changes the result, so clips are not cached between calls.
TEST_F(SzbeszTest, EachCallReadsItsClipsAfresh) {
    speech::szbesz(7);
    writeClip("7.wav", pcmClip(bytesOf("seven again")));
    speech::szbesz(7);
    EXPECT_EQ(spokenClips(), "seven again");
}

// The first call leaves "5.wav" in the output. Without huszon.wav, 121 throws the system's
// missing-file text, and the earlier output survives.
TEST_F(SzbeszTest, MissingClipLeavesAsTheSystemTextAndWritesNothing) {
    speech::szbesz(5);
    fs::remove("hangok/szamok/huszon.wav");
    try {
        speech::szbesz(121);
        FAIL() << "a missing clip went unnoticed";
    } catch (const char* message) {
        EXPECT_STREQ(message, test_support::missingFileText().c_str());
    }
    EXPECT_EQ(spokenClips(), "5.wav");
}

// tizen.wav is rewritten with a different format tag from the other clips, so joining it for 11
// must fail before anything is written.
TEST_F(SzbeszTest, ClipsOfDifferentFormatTagsLeaveAndWriteNothing) {
    speech::szbesz(5);
    writeClip("tizen.wav", extendedClip(2, {}, bytesOf("tizen.wav")));
    try {
        speech::szbesz(11);
        FAIL() << "clips of different formats were joined";
    } catch (const char* message) {
        EXPECT_STREQ(message, "Can't concatenate waves with different format tags");
    }
    EXPECT_EQ(spokenClips(), "5.wav");
}

// 20 bytes hold the 12-byte RIFF/WAVE header and the 8-byte "fmt " id and size, then stop before
// the format fields. The message names the clip by its relative path.
TEST_F(SzbeszTest, DamagedClipLeavesNamingTheClip) {
    Bytes damaged = pcmClip(bytesOf("3.wav"));
    damaged.resize(20);
    writeClip("3.wav", damaged);
    try {
        speech::szbesz(3);
        FAIL() << "a damaged clip went unnoticed";
    } catch (const char* message) {
        EXPECT_STREQ(message, "hangok/szamok/3.wav: the file ends inside the format chunk");
    }
    EXPECT_FALSE(fs::exists(output()));
}

// English: the clips in hangok/en/szamok/, a clip's samples again its name.
// Every int has a spoken form; hundreds go without "and".
class EnglishSzbeszTest : public ::testing::Test {
protected:
    // Each English clip's samples are its name without ".wav" plus a space, so "20.wav" holds "20
    // " and the joined words read as a sentence.
    void SetUp() override {
        previous_ = fs::current_path();
        fs::create_directories(folder_.path() / "hangok/en/szamok");
        for (const std::string& clip : kEnglishClips) {
            writeFile(folder_.path() / "hangok/en/szamok" / clip, pcmClip(bytesOf(clip.substr(0, clip.size() - 4) + " ")));
        }
        fs::current_path(folder_.path());
    }
    void TearDown() override { fs::current_path(previous_); }

    // The clips joined into "szamok.wav", each as its name and a space.
    static std::string spokenWords() {
        const CWave spoken("szamok.wav");
        auto samples = spoken.getSampleData();
        return std::string(samples.begin(), samples.end());
    }

    // 20 clips for 0 to 19, eight tens from 20 to 90, and six more, 34 in all.
    inline static const std::vector<std::string> kEnglishClips = [] {
        std::vector<std::string> clips;
        for (int n = 0; n <= 19; ++n) clips.push_back(std::to_string(n) + ".wav");
        for (int n = 20; n <= 90; n += 10) clips.push_back(std::to_string(n) + ".wav");
        for (const char* clip : {"100.wav", "1000.wav", "1000000.wav", "1000000000.wav", "minus.wav", "ures.wav"})
            clips.push_back(clip);
        return clips;
    }();

private:
    TempFolder folder_;
    fs::path previous_;
};

TEST_F(EnglishSzbeszTest, WritesTheClipsOfTheValueInOrder) {
    // 12345 says its thousands group "12" before 1000, then 345. INT_MIN is "minus" followed by
    // the groups of 2147483648, the last being 648 as "6 100 40 8".
    const std::pair<int, const char*> cases[] = {
        {0, "0 "},
        {7, "7 "},
        {10, "10 "},
        {11, "11 "},
        {19, "19 "},
        {20, "20 "},
        {21, "20 1 "},
        {47, "40 7 "},
        {99, "90 9 "},
        {100, "1 100 "},
        {101, "1 100 1 "},
        {115, "1 100 15 "},
        {121, "1 100 20 1 "},
        {200, "2 100 "},
        {305, "3 100 5 "},
        {624, "6 100 20 4 "},
        {999, "9 100 90 9 "},
        {1000, "1 1000 "},
        {1001, "1 1000 1 "},
        {5000, "5 1000 "},
        {12345, "12 1000 3 100 40 5 "},
        {100000, "1 100 1000 "},
        {1000000, "1 1000000 "},
        {2000001, "2 1000000 1 "},
        {-1, "minus 1 "},
        {-121, "minus 1 100 20 1 "},
        {INT_MAX, "2 1000000000 1 100 40 7 1000000 4 100 80 3 1000 6 100 40 7 "},
        {INT_MIN, "minus 2 1000000000 1 100 40 7 1000000 4 100 80 3 1000 6 100 40 8 "},
    };
    for (const auto& [value, words] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(speech::szbesz(value, speech::Language::en), 0);
        EXPECT_EQ(spokenWords(), words);
    }
}

// A Hungarian 20.wav with other samples sits beside the English one, and the output still holds
// the English words.
TEST_F(EnglishSzbeszTest, JoinedFileIsAWholePcmClipOfTheEnglishClipsOnly) {
    // Hungarian clips of the same names beside them are never taken.
    fs::create_directories("hangok/szamok");
    writeFile("hangok/szamok/20.wav", pcmClip(bytesOf("husz")));
    speech::szbesz(21, speech::Language::en);
    EXPECT_EQ(readFile("szamok.wav"), pcmClip(bytesOf("20 1 ")));
}

// Without minus.wav, -5 throws and the "5 " from before stays.
TEST_F(EnglishSzbeszTest, MissingClipLeavesAndTheEarlierNumberStays) {
    speech::szbesz(5, speech::Language::en);
    fs::remove("hangok/en/szamok/minus.wav");
    EXPECT_THROW(speech::szbesz(-5, speech::Language::en), const char*);
    EXPECT_EQ(spokenWords(), "5 ");
}

// A Hungarian value with no spoken form gives an empty clip list.
TEST(NumberClipsTest, HungarianIsTheDefaultAndKeepsItsClips) {
    EXPECT_EQ(speech::numberClips(121, speech::Language::hu),
              (std::vector<std::string>{"ures.wav", "100.wav", "huszon.wav", "1.wav"}));
    EXPECT_TRUE(speech::numberClips(-5, speech::Language::hu).empty());
    EXPECT_EQ(speech::numberClipsFolder(speech::Language::hu), "hangok/szamok/");
    EXPECT_EQ(speech::numberClipsFolder(speech::Language::en), "hangok/en/szamok/");
}

}  // namespace
