/*
 * Checks CWave as a record that is read from a file or from bytes, saved back, copied, assigned
 * and joined, and checks the static helpers that split a path. Reading goes through the
 * constructor taking a path or through fromBytes with a name, and a reading failure throws a const
 * char* starting with that name, a colon and a space. Saving uses the name set at reading or
 * through setFileName, and each test compares the result byte for byte with clips built by the
 * wav_bytes helpers. Joining with + takes the right operand's headers, sums the sizes, drops fact
 * values and builds the name from both operands' paths.
 */
#include "wave/wave.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "wave/wav_bytes.h"
#include "support/system_text.h"

using namespace wavtest;

namespace {

// Header identifiers are four chars with no terminator, so exactly four are copied.
std::string id(const char (&chars)[4]) {
    return std::string(chars, 4);
}

// The text a failing call throws; empty when it throws nothing.
template <typename Call>
std::string thrownText(Call call) {
    // Only a const char* is caught; any other exception type escapes and fails the test, and
    // returning normally gives the empty string.
    try {
        call();
    } catch (const char* message) {
        return message;
    }
    return "";
}

// Values rise by one and wrap past 255, so counting(300, 1) runs 1, 2, ..., 255, 0, 1, ... and
// neighbouring bytes always differ.
Bytes counting(std::size_t count, std::uint8_t first = 0) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

class WaveFileTest : public ::testing::Test {
protected:
    // Returns the full path as a string so that tests can compare it with the start of error
    // messages.
    std::string write(const std::string& name, const Bytes& bytes) {
        std::string path = folder / name;
        writeFile(path, bytes);
        return path;
    }
    TempFolder folder;
};

// Reading

TEST_F(WaveFileTest, CanonicalClipHasItsSamplesAtOffset44) {
    const Bytes samples = counting(10, 1);
    CWave wave(write("clip.wav", pcmClip(samples)));

    EXPECT_EQ(id(wave.getRiffHeader().riffId), "RIFF");
    // 46 is the 36 bytes of "WAVE", the 24-byte format chunk and the 8-byte data header, plus the
    // 10 samples.
    EXPECT_EQ(wave.getRiffHeader().riffSize, 46u);
    EXPECT_EQ(id(wave.getFormatChunk().fmtId), "fmt ");
    EXPECT_EQ(wave.getFormatChunk().formatTag, 1);
    EXPECT_EQ(wave.getFormatChunk().sampleRate, 22050u);
    EXPECT_EQ(wave.getFormatChunk().bitsPerSample, 16);
    EXPECT_EQ(wave.getExtraFormatSize(), 0);
    EXPECT_TRUE(wave.getExtraFormatBytes().empty());
    EXPECT_EQ(wave.getFactChunk().factSize, CWave::kNoFact);
    EXPECT_EQ(id(wave.getDataHeader().dataId), "data");
    EXPECT_EQ(wave.getDataHeader().dataSize, 10u);
    EXPECT_EQ(samplesOf(wave), samples);
    EXPECT_EQ(wave.getFileName(), folder / "clip.wav");
}

TEST_F(WaveFileTest, FactChunkMovesTheSamplesToOffset56) {
    const Bytes samples = counting(6, 100);
    // A 12-byte fact chunk after the format chunk puts the data header at 48 and the samples at
    // 56; the count 3 and the 6 sample bytes are given independently.
    CWave wave(write("fact.wav", factClip(samples, 3)));

    EXPECT_EQ(wave.getFactChunk().factSize, 4u);
    EXPECT_EQ(wave.getFactChunk().factSampleCount, 3u);
    EXPECT_EQ(id(wave.getDataHeader().dataId), "data");
    EXPECT_EQ(wave.getDataHeader().dataSize, 6u);
    EXPECT_EQ(samplesOf(wave), samples);
}

TEST_F(WaveFileTest, TagAboveOneWithEmptyExtensionReadsTheDataHeaderAt38AndWritesTheSizeBack) {
    // With tag 3 and an empty extension the format chunk is 18 bytes (16 fields plus a zero
    // extension size), so the data header starts at 12 + 8 + 18 = 38.
    const Bytes file = extendedClip(3, {}, counting(8));
    CWave wave(write("float.wav", file));

    EXPECT_EQ(wave.getFormatChunk().formatTag, 3);
    EXPECT_EQ(wave.getExtraFormatSize(), 0);
    EXPECT_TRUE(wave.getExtraFormatBytes().empty());
    EXPECT_EQ(id(wave.getDataHeader().dataId), "data");
    EXPECT_EQ(samplesOf(wave), counting(8));
    // Equality with the input shows that the zero extension size is written back rather than
    // dropped.
    EXPECT_EQ(wave.toBytes(), file);
}

TEST_F(WaveFileTest, TagZeroIsSavedWithItsExtensionAndReadsBackAsTheSameRecord) {
    const Bytes extension = {0xAA, 0xBB, 0xCC};
    const Bytes samples = counting(4, 7);
    const Bytes file = extendedClip(0, extension, samples);
    CWave wave(write("tag0.wav", file));

    EXPECT_EQ(wave.getExtraFormatSize(), 3);
    EXPECT_EQ(extensionOf(wave), extension);
    EXPECT_EQ(samplesOf(wave), samples);

    wave.setFileName(folder / "saved.wav");
    wave.saveToFile();
    EXPECT_EQ(readFile(folder / "saved.wav"), file);
    const CWave again(folder / "saved.wav");
    EXPECT_EQ(again.getFormatChunk().formatTag, 0);
    EXPECT_EQ(extensionOf(again), extension);
    EXPECT_EQ(samplesOf(again), samples);
}

TEST_F(WaveFileTest, MissingFileThrowsTheSystemTextOnceKept) {
    const std::string missing = folder / "nothing.wav";
    const char* first = nullptr;
    const char* second = nullptr;
    try { CWave wave(missing); } catch (const char* message) { first = message; }
    try { CWave wave(missing); } catch (const char* message) { second = message; }

    // ASSERT stops here if nothing was thrown; EXPECT_EQ below then compares the two addresses,
    // not the texts.
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, test_support::missingFileText().c_str());
    EXPECT_EQ(first, second) << "a repeated failure must not make a new copy of its text";
}

TEST_F(WaveFileTest, FolderInPlaceOfAFileIsAnError) {
    // A directory at the clip's path must be reported as such, not as an empty or unreadable file.
    std::filesystem::create_directory(folder.path() / "clip.wav");
    const std::string path = folder / "clip.wav";
    EXPECT_EQ(thrownText([&] { CWave wave(path); }), path + ": is a folder, not a file");
}

struct Damage {
    const char* name;
    Bytes file;
    const char* fault;
};

// Takes the bytes by value, so each damage case starts from its own unchanged copy of the clip.
Bytes cut(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

// Overwrites four bytes little-endian, lowest first; at offset 40 of a canonical clip these are
// the data size.
Bytes withU32(Bytes bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

Bytes withU16(Bytes bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    return bytes;
}

TEST_F(WaveFileTest, DamagedFilesAreErrorsNamingTheFileAndTheFault) {
    const Bytes pcm = pcmClip(counting(16));
    const Bytes fact = factClip(counting(16), 8);
    const Bytes extended = extendedClip(2, counting(4), counting(16));
    // In the 60-byte PCM clip the RIFF header spans 0 to 12, the format chunk 12 to 36, the data
    // header 36 to 44 and the samples 44 to 60. The fact clip inserts a 12-byte fact chunk at 36,
    // so its data size field moves to 52. The tag-2 clip has a 22-byte format chunk with the
    // extension size at 36 and its bytes at 38 to 42, so a cut at 36 falls inside that format
    // chunk, unlike the same cut in the PCM clip.
    const Damage cases[] = {
        {"empty", {}, "the file is empty"},
        {"one byte", cut(pcm, 1), "the file ends inside the RIFF header"},
        {"cut in the RIFF header", cut(pcm, 11), "the file ends inside the RIFF header"},
        {"only the RIFF header", cut(pcm, 12), "the file has no format chunk"},
        {"cut in the format chunk", cut(pcm, 35), "the file ends inside the format chunk"},
        {"ends after the format chunk", cut(pcm, 36), "the file has no data chunk"},
        {"cut in the data identifier", cut(pcm, 38), "the file ends inside a chunk header before the data"},
        {"ends after the data identifier", cut(pcm, 40), "the file ends inside a chunk header before the data"},
        {"cut in the data size", cut(pcm, 43), "the file ends inside a chunk header before the data"},
        {"samples cut short", cut(pcm, 50), "the data size is larger than the rest of the file"},
        {"no samples at all", cut(pcm, 44), "the data size is larger than the rest of the file"},
        {"data size one too large", withU32(pcm, 40, 17), "the data size is larger than the rest of the file"},
        // All ones is the size a writer into a pipe leaves: read to the end of the file.
        {"data size 4 GiB", withU32(pcm, 40, 0xFFFFFFFE), "the data size is larger than the rest of the file"},
        {"ends after the fact identifier", cut(fact, 40), "the file ends inside a chunk header before the data"},
        {"cut in the fact chunk", cut(fact, 44), "the file ends inside the fact chunk"},
        {"ends after the fact chunk", cut(fact, 48), "the file has no data chunk"},
        {"cut in the data header after fact", cut(fact, 55), "the file ends inside a chunk header before the data"},
        {"fact clip data size too large", withU32(fact, 52, 1000), "the data size is larger than the rest of the file"},
        {"ends before the extension size", cut(extended, 36), "the file ends inside the format chunk"},
        {"cut in the extension size", cut(extended, 37), "the file ends inside the format chunk"},
        {"cut in the extension", cut(extended, 40), "the file ends inside the format chunk"},
        {"huge extension size", withU16(extended, 36, 0xFFFF),
         "the format extension size is larger than the format chunk"},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        const std::string path = write("damaged.wav", damage.file);
        // Both ways of reading must report the same fault, each prefixed with its own name.
        EXPECT_EQ(thrownText([&] { CWave wave(path); }), path + ": " + damage.fault);
        EXPECT_EQ(thrownText([&] { CWave::fromBytes(damage.file, "memory"); }), std::string("memory: ") + damage.fault);
    }
}

// Saving

TEST_F(WaveFileTest, CanonicalClipSavedUnderAnotherNameIsByteIdentical) {
    const Bytes file = pcmClip(counting(100));
    CWave wave(write("clip.wav", file));
    wave.setFileName(folder / "copy.wav");
    wave.saveToFile();
    EXPECT_EQ(readFile(folder / "copy.wav"), file);
}

TEST_F(WaveFileTest, SavingUnderANewNameLeavesTheOriginalUntouched) {
    const Bytes original = pcmClip(counting(20));
    const std::string path = write("clip.wav", original);
    CWave wave(path);
    // Joining the clip with itself doubles the samples, so any write to the old path would change
    // its bytes and show up.
    wave = wave + CWave(path);  // different contents, so a stray write would show
    wave.setFileName(folder / "joined.wav");
    wave.saveToFile();

    EXPECT_EQ(readFile(path), original);
    // 44 bytes of headers plus 20 + 20 samples.
    EXPECT_EQ(readFile(folder / "joined.wav").size(), 44u + 40u);
}

TEST_F(WaveFileTest, FactClipRoundTripsWithItsFactChunk) {
    const Bytes file = factClip(counting(12), 6);
    CWave wave(write("fact.wav", file));
    EXPECT_EQ(wave.toBytes(), file);
}

TEST_F(WaveFileTest, SaveReplacesTheFileAndLeavesNothingBeside) {
    // The older file is longer than the new clip, so any of its bytes left past the new end would
    // show in the comparison.
    const std::string path = write("out.wav", bytesOf("an older file that is longer than the new one, by far"));
    CWave wave = CWave::fromBytes(pcmClip(counting(2)), path);
    wave.saveToFile();

    EXPECT_EQ(readFile(path), pcmClip(counting(2)));
    int entries = 0;
    // A single entry means the save left no temporary file beside its target.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(WaveFileTest, SaveIntoAMissingFolderIsAnErrorNamingTheFile) {
    CWave wave = CWave::fromBytes(pcmClip(counting(2)), folder / "no/such/folder/out.wav");
    const std::string text = thrownText([&] { wave.saveToFile(); });
    // rfind at position 0 checks that the text starts with the path and ": "; the rest of the text
    // is not checked.
    EXPECT_EQ(text.rfind(folder / "no/such/folder/out.wav: ", 0), 0u) << text;
}

TEST_F(WaveFileTest, SaveOverAFolderFailsAndLeavesNoTemporaryFile) {
    std::filesystem::create_directory(folder.path() / "out.wav");
    CWave wave = CWave::fromBytes(pcmClip(counting(2)), folder / "out.wav");
    EXPECT_NE(thrownText([&] { wave.saveToFile(); }), "");
    // The folder must survive the failed save, and the count below shows nothing was left beside
    // it.
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "out.wav"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// Records and copies

TEST(WaveRecordTest, DefaultRecordIsEmpty) {
    CWave wave;
    EXPECT_EQ(wave.getFileName(), "");
    EXPECT_EQ(wave.getFactChunk().factSize, CWave::kNoFact);
    EXPECT_EQ(wave.getExtraFormatSize(), 0);
    EXPECT_TRUE(wave.getSampleData().empty());
    EXPECT_TRUE(wave.getExtraFormatBytes().empty());
    // With an empty name there is nowhere to save, so saveToFile must throw.
    EXPECT_NE(thrownText([&] { wave.saveToFile(); }), "");
}

TEST(WaveRecordTest, CopiesOwnSeparateArrays) {
    const Bytes extension = {1, 2, 3, 4, 5};
    const Bytes samples = counting(32, 50);
    auto source = std::make_unique<CWave>(CWave::fromBytes(extendedClip(2, extension, samples), "adpcm.wav"));

    auto copy = std::make_unique<CWave>(*source);
    CWave assigned;
    assigned = *source;
    // Different buffer addresses show that the copy and the assigned record each own their arrays.
    EXPECT_NE(copy->getSampleData().data(), source->getSampleData().data());
    EXPECT_NE(copy->getExtraFormatBytes().data(), source->getExtraFormatBytes().data());
    EXPECT_NE(assigned.getSampleData().data(), source->getSampleData().data());

    // Destroying the source first means any shared buffer would show up as lost data in the copy.
    source.reset();
    EXPECT_EQ(samplesOf(*copy), samples);
    EXPECT_EQ(extensionOf(*copy), extension);
    EXPECT_EQ(copy->getFileName(), "adpcm.wav");

    auto again = std::make_unique<CWave>(*copy);
    copy.reset();
    EXPECT_EQ(samplesOf(*again), samples);
    EXPECT_EQ(extensionOf(*again), extension);
    EXPECT_EQ(samplesOf(assigned), samples);
}

TEST(WaveRecordTest, AssigningOverARecordReplacesAllItsContents) {
    CWave target = CWave::fromBytes(factClip(counting(9), 4), "old.wav");
    const CWave source = CWave::fromBytes(extendedClip(2, {7, 7}, counting(3)), "new.wav");
    // The target had a fact chunk and more samples; after the assignment none of that may remain,
    // the fact included.
    target = source;
    EXPECT_EQ(target.toBytes(), source.toBytes());
    EXPECT_EQ(target.getFactChunk().factSize, CWave::kNoFact);
    EXPECT_EQ(target.getFileName(), "new.wav");
}

TEST(WaveRecordTest, SelfAssignmentChangesNothing) {
    CWave wave = CWave::fromBytes(extendedClip(2, {9, 8, 7}, counting(12)), "self.wav");
    const Bytes before = wave.toBytes();
    const CWave& same = wave;
    // Both assignment and init with the record itself must leave its bytes, extension and samples
    // as they were.
    wave = same;
    wave.init(same);
    EXPECT_EQ(wave.toBytes(), before);
    EXPECT_EQ(extensionOf(wave), (Bytes{9, 8, 7}));
    EXPECT_EQ(samplesOf(wave), counting(12));
}

TEST(WaveRecordTest, RecordIsDestroyedThroughAPointer) {
    std::unique_ptr<CWave> wave = std::make_unique<CWave>(CWave::fromBytes(pcmClip(counting(4)), "p.wav"));
    // has_virtual_destructor_v is a compile-time check; the reset then destroys the record through
    // the unique_ptr.
    EXPECT_TRUE(std::has_virtual_destructor_v<CWave>);
    wave.reset();
}

// Joining

TEST(WaveJoinTest, DifferentFormatTagsThrowAndChangeNeitherOperand) {
    const CWave pcm = CWave::fromBytes(pcmClip(counting(4)), "a.wav");
    const CWave adpcm = CWave::fromBytes(extendedClip(2, {1}, counting(6)), "b.wav");
    const Bytes pcmBefore = pcm.toBytes(), adpcmBefore = adpcm.toBytes();

    // The join message carries no file name, and both operand orders must throw it.
    EXPECT_EQ(thrownText([&] { (void)(pcm + adpcm); }), "Can't concatenate waves with different format tags");
    EXPECT_EQ(thrownText([&] { (void)(adpcm + pcm); }), "Can't concatenate waves with different format tags");
    EXPECT_EQ(pcm.toBytes(), pcmBefore);
    EXPECT_EQ(adpcm.toBytes(), adpcmBefore);
}

TEST(WaveJoinTest, PcmJoinSumsSizesAndTakesTheRightHeaders) {
    Format leftFormat, rightFormat;
    leftFormat.sampleRate = 8000;
    rightFormat.sampleRate = 44100;
    const Bytes leftSamples = counting(1000, 0), rightSamples = counting(2000, 77);
    const CWave left = CWave::fromBytes(pcmClip(leftSamples, leftFormat), "l.wav");
    const CWave right = CWave::fromBytes(pcmClip(rightSamples, rightFormat), "r.wav");

    const CWave joined = left + right;
    // 1000 + 2000 samples give 3000; riffSize 3036 is the 36 header bytes plus 3000; the sample
    // rate 44100 comes from the right operand.
    EXPECT_EQ(joined.getDataHeader().dataSize, 3000u);
    EXPECT_EQ(joined.getRiffHeader().riffSize, 3036u);
    EXPECT_EQ(joined.getFormatChunk().sampleRate, 44100u);
    const Bytes expected = concat(leftSamples, rightSamples);
    EXPECT_EQ(samplesOf(joined), expected);

    const Bytes saved = joined.toBytes();
    // 8 more bytes for "RIFF" and its size give 3044, equal to a fresh clip of both sample runs in
    // the right operand's format.
    EXPECT_EQ(saved.size(), 3044u);
    EXPECT_EQ(saved, pcmClip(expected, rightFormat));
}

TEST(WaveJoinTest, JoiningAMovedLeftOperandGivesTheSameRecord) {
    const CWave left = CWave::fromBytes(extendedClip(2, {1, 2}, counting(300, 1)), "hangok/l.wav");
    const CWave right = CWave::fromBytes(extendedClip(2, {3}, counting(500, 9)), "hangok/r.wav");
    const CWave expected = left + right;

    CWave moved = left;
    // The moved-from left operand may hand its samples to the result, as the empty check below
    // expects, yet the result must equal the one joined from a copy.
    const CWave joined = std::move(moved) + right;
    EXPECT_EQ(joined.toBytes(), expected.toBytes());
    EXPECT_EQ(joined.getFileName(), expected.getFileName());
    EXPECT_TRUE(moved.getSampleData().empty());

    CWave self = left;
    // Here the right operand is the very object moved from on the left; the result must still hold
    // the 300 samples twice.
    const CWave doubled = std::move(self) + self;
    EXPECT_EQ(samplesOf(doubled), concat(counting(300, 1), counting(300, 1)));

    CWave mismatched = CWave::fromBytes(pcmClip(counting(4)), "p.wav");
    EXPECT_EQ(thrownText([&] { (void)(std::move(mismatched) + right); }),
              "Can't concatenate waves with different format tags");
    // A join that throws must leave the moved operand's samples in place.
    EXPECT_EQ(samplesOf(mismatched), counting(4));
}

TEST(WaveJoinTest, EmptyLeftOperandGivesTheRightSamples) {
    const CWave left = CWave::fromBytes(pcmClip({}), "silence.wav");
    const CWave right = CWave::fromBytes(pcmClip(counting(5)), "five.wav");
    EXPECT_EQ(samplesOf(left + right), counting(5));
    EXPECT_EQ(samplesOf(left + left), Bytes{});
}

TEST(WaveJoinTest, NameIsFolderAndTitleOfTheLeftThenTitleOfTheRight) {
    const CWave hundred = CWave::fromBytes(pcmClip(counting(2)), "hangok/szamok/100.wav");
    const CWave thousand = CWave::fromBytes(pcmClip(counting(2)), "hangok/szamok/1000.wav");
    const CWave one = CWave::fromBytes(pcmClip(counting(2)), "hangok/szamok/1.wav");

    const CWave joined = hundred + thousand;
    // Neither path has a backslash, so the folder is empty and each title is the whole path before
    // ".wav": "" + "hangok/szamok/100" + "hangok/szamok/1000" + ".wav". With a backslash, the left
    // folder "c:\\clips\\" and the title "a" come first.
    EXPECT_EQ(joined.getFileName(), "hangok/szamok/100hangok/szamok/1000.wav");
    EXPECT_EQ((joined + one).getFileName(), "hangok/szamok/100hangok/szamok/1000hangok/szamok/1.wav");
    EXPECT_EQ((CWave::fromBytes(pcmClip({}), "c:\\clips\\a.wav") + one).getFileName(),
              "c:\\clips\\ahangok/szamok/1.wav");
}

TEST(WaveJoinTest, JoinHoldsNoFactValues) {
    const CWave left = CWave::fromBytes(factClip(counting(4), 2), "l.wav");
    const CWave right = CWave::fromBytes(factClip(counting(6), 3), "r.wav");
    const CWave joined = left + right;
    EXPECT_EQ(joined.getFactChunk().factSize, CWave::kNoFact);
    // The join saves as a plain PCM clip of the 10 samples, with no fact chunk.
    EXPECT_EQ(joined.toBytes(), pcmClip(concat(counting(4), counting(6))));
}

TEST(WaveJoinTest, JoinOwnsACopyOfTheRightExtension) {
    const Bytes extension = {4, 3, 2, 1};
    const CWave left = CWave::fromBytes(extendedClip(2, {9}, counting(3)), "l.wav");
    auto right = std::make_unique<CWave>(CWave::fromBytes(extendedClip(2, extension, counting(5)), "r.wav"));

    const CWave joined = left + *right;
    // Destroying the right operand first shows that the join holds its own copy of the extension.
    right.reset();
    EXPECT_EQ(extensionOf(joined), extension);
    // "WAVE", format chunk, extension size and bytes, data header, samples
    EXPECT_EQ(joined.getRiffHeader().riffSize, 4u + 24 + 2 + 4 + 8 + 8);
    // riffSize is 50 (4 + 24 + 2 + 4 + 8 for the headers and the 3 + 5 samples), and toBytes adds
    // the 8 bytes of "RIFF" and its size.
    EXPECT_EQ(joined.toBytes().size(), 8u + joined.getRiffHeader().riffSize);
}

// Paths

TEST(WavePathTest, FolderAndTitleSplitAtTheLastBackslashAndTheLastDot) {
    struct Case {
        const char* path;
        const char* folder;
        const char* title;
    };
    // Only the last backslash ends the folder, forward slashes stay in the title, and only a dot
    // after that backslash starts the extension: "x.d\\name" keeps "name" whole and "a\\b.c.wav"
    // gives "b.c".
    const Case cases[] = {
        {"hangok/szamok/100.wav", "", "hangok/szamok/100"},
        {"hangok/szamok/1000.wav", "", "hangok/szamok/1000"},
        {"c:\\hangok\\szamok\\7.wav", "c:\\hangok\\szamok\\", "7"},
        {"a\\b.c.wav", "a\\", "b.c"},
        {"a\\.wav", "a\\", ""},
        {"folder\\", "folder\\", ""},
        // No dot after the last backslash: the title is the rest of the path.
        {"no-dot", "", "no-dot"},
        {"", "", ""},
        {"x.d\\name", "x.d\\", "name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CWave::getFileFolder(c.path), c.folder);
        EXPECT_EQ(CWave::getFileTitle(c.path), c.title);
    }
}

}  // namespace
