/*
 * Checks what decodeFile and AudioFile::open give for recordings that each test writes itself into
 * its own scratch folder. A test describes a Tone, writes it through tone(), then decodes it in
 * one of three layouts: asRecorded keeps mono and stereo, mono mixes down, and stereo widens. The
 * checks cover channel counts, rates, frame counts, mixing, clipping, data cut short, rewinding
 * and seeking, and empty results for unreadable input. Samples come back as 16-bit integers, so a
 * level x written as a double shows up as about x * 32767.
 */
#include "platform/sound/audio_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "audio_fixtures.h"

namespace platform {
namespace {

using fixtures::Tone;

class AudioFileTest : public ::testing::Test {
protected:
    // The path is returned even when the write fails, so the failure is recorded here and the
    // test's own ASSERT on the decode then stops it.
    std::string tone(const std::string& name, const Tone& tone) {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(fixtures::writeTone(path, tone)) << path;
        return path;
    }
    // Every test object has its own folder, so file names such as "a.wav" can repeat across tests.
    test_support::ScratchFolder dir;
};

TEST_F(AudioFileTest, DecodesAWaveAsWritten) {
    const auto audio = decodeFile(tone("a.wav", {.seconds = 0.25, .sampleRate = 22050}),
                                  Layout::asRecorded);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->channels, 1);
    EXPECT_EQ(audio->sampleRate, 22050);
    // writeTone rounds 0.25 * 22050 = 5512.5 with std::lround, which gives 5513 frames.
    EXPECT_EQ(audio->frames(), 5513u);
}

TEST_F(AudioFileTest, StereoStaysStereoAsRecordedAndIsMixedDownForMono) {
    Tone stereo{.seconds = 0.1, .channels = 2};
    // The left channel is held at 0.1 and the right at 0.3, so a mono mix-down that averages them
    // should give 0.2.
    stereo.sample = [](int channel, long) { return channel == 0 ? 0.1 : 0.3; };
    const std::string path = tone("stereo.wav", stereo);

    const auto asRecorded = decodeFile(path, Layout::asRecorded);
    ASSERT_TRUE(asRecorded);
    EXPECT_EQ(asRecorded->channels, 2);
    EXPECT_NEAR(asRecorded->samples[0], 0.1 * 32767, 2);
    EXPECT_NEAR(asRecorded->samples[1], 0.3 * 32767, 2);

    const auto mono = decodeFile(path, Layout::mono);
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->channels, 1);
    EXPECT_EQ(mono->frames(), asRecorded->frames());
    // (0.1 + 0.3) / 2 = 0.2, about 6553; the tolerance of 2 absorbs rounding to 16 bits.
    EXPECT_NEAR(mono->samples[10], 0.2 * 32767, 2);

    const auto both = decodeFile(path, Layout::stereo);
    ASSERT_TRUE(both);
    // Asking for stereo from a stereo file leaves every sample as recorded.
    EXPECT_EQ(both->samples, asRecorded->samples);
}

// Sounds at the listener play in stereo: a mono recording reaches both ears whole.
TEST_F(AudioFileTest, MonoGoesToBothChannelsInStereo) {
    const std::string path = tone("mono.wav", {.seconds = 0.1});
    const auto mono = decodeFile(path, Layout::asRecorded);
    const auto both = decodeFile(path, Layout::stereo);
    ASSERT_TRUE(mono && both);
    EXPECT_EQ(mono->channels, 1);
    EXPECT_EQ(both->channels, 2);
    ASSERT_EQ(both->frames(), mono->frames());
    for (std::size_t f = 0; f < mono->frames(); ++f) {
        ASSERT_EQ(both->samples[2 * f], mono->samples[f]) << f;
        ASSERT_EQ(both->samples[2 * f + 1], mono->samples[f]) << f;
    }
    // toStereo applied to the mono decode has to match what decoding straight to stereo gives.
    EXPECT_EQ(toStereo(*mono).samples, both->samples);
}

TEST_F(AudioFileTest, MoreThanTwoChannelsAreMixedDownToMono) {
    const auto audio = decodeFile(tone("quad.wav", {.seconds = 0.1, .channels = 4}),
                                  Layout::asRecorded);
    ASSERT_TRUE(audio);
    // Even asRecorded gives one channel when there are four.
    EXPECT_EQ(audio->channels, 1);
}

TEST_F(AudioFileTest, DecodesAnMp3) {
    const auto audio = decodeFile(tone("a.mp3", fixtures::mp3Tone(0.5, 2)), Layout::asRecorded);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->channels, 2);
    EXPECT_EQ(audio->sampleRate, 44100);
    // An MP3 frame is 1152 samples; the encoder may pad to whole frames.
    EXPECT_NEAR(double(audio->frames()), 22050.0, 2 * 1152.0);
    // mp3Tone leaves the sample unset, so the file holds the default 0.3 sine; peaks beyond ±0.25
    // show the level survived encoding.
    const auto [low, high] = std::minmax_element(audio->samples.begin(), audio->samples.end());
    EXPECT_GT(*high, 0.25 * 32767) << "as loud as it was written";
    EXPECT_LT(*low, -0.25 * 32767);
}

TEST_F(AudioFileTest, FloatingPointOvershootIsClippedNotWrapped) {
    // A float wave can hold values outside ±1; here the values alternate between +1.5 and -1.5.
    Tone loud{.seconds = 0.05, .format = SF_FORMAT_WAV | SF_FORMAT_FLOAT};
    loud.sample = [](int, long frame) { return frame % 2 == 0 ? 1.5 : -1.5; };
    const auto audio = decodeFile(tone("loud.wav", loud), Layout::asRecorded);
    ASSERT_TRUE(audio);
    // If the values wrapped, the first sample would come out negative; clipped, it sits near
    // +32767.
    EXPECT_GT(audio->samples[0], 32000);
    EXPECT_LT(audio->samples[1], -32000);
}

TEST_F(AudioFileTest, DataCutShortGivesWhatIsThere) {
    const std::string path = tone("cut.wav", {.seconds = 0.5, .sampleRate = 8000});
    // The 44-byte header plus 1000 mono 16-bit samples of 2 bytes each is 2044 bytes, out of the
    // 4000 frames that 0.5 s at 8000 Hz would hold.
    fixtures::cutTo(path, 44 + 2 * 1000);
    const auto audio = decodeFile(path, Layout::asRecorded);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->frames(), 1000u);
}

TEST_F(AudioFileTest, RewindStartsOver) {
    auto file = AudioFile::open(tone("a.wav", {.seconds = 0.1}), Layout::asRecorded);
    ASSERT_TRUE(file);
    std::vector<std::int16_t> first, again;
    // read returns the number of frames it read; the tone is mono, so that is also the number of
    // samples.
    EXPECT_EQ(file->read(first, 100), 100u);
    ASSERT_TRUE(file->rewind());
    EXPECT_EQ(file->read(again, 100), 100u);
    EXPECT_EQ(first, again);
}

// libsndfile reads through the platform's file, seeking in it as it likes:
// a wave's seek lands on the sample; a wave and an MP3 read from the start
// again give what they gave the first time. (libsndfile 1.2's MP3 decoder
// lands a seek only roughly, through a path it opens itself too.)
TEST_F(AudioFileTest, SeeksGoThroughThePlatformsFile) {
    // Both tones are 0.5 s at 44100 Hz, which is 22050 frames, and both are mono.
    for (const auto& [name, recorded] : {std::pair{"seek.wav", Tone{.seconds = 0.5, .sampleRate = 44100}},
                                         std::pair{"seek.mp3", fixtures::mp3Tone(0.5)}}) {
        SCOPED_TRACE(name);
        const std::string path = tone(name, recorded);
        const auto whole = decodeFile(path, Layout::asRecorded);
        ASSERT_TRUE(whole);
        auto file = AudioFile::open(path, Layout::asRecorded);
        ASSERT_TRUE(file);
        std::vector<std::int16_t> played, again;
        // Reading 12000 frames first means the seek to 10000 goes backwards.
        ASSERT_EQ(file->read(played, 12'000), 12'000u);
        ASSERT_TRUE(file->seek(10'000));
        if (std::string_view(name).ends_with(".wav")) {
            std::vector<std::int16_t> after;
            ASSERT_EQ(file->read(after, 100), 100u);
            // The recording is mono, so frame 10000 is also sample 10000 of the whole decode.
            EXPECT_TRUE(std::equal(after.begin(), after.end(), whole->samples.begin() + 10'000));
        }
        ASSERT_TRUE(file->rewind());
        // A read that comes up short still leaves a vector that the comparison below catches.
        file->read(again, whole->frames());
        EXPECT_EQ(again, whole->samples) << "read whole again from the start";
    }
}

TEST_F(AudioFileTest, UnreadableFilesGiveNothing) {
    const std::string valid = tone("valid.wav", {.seconds = 0.1});
    // The first 44 bytes of a valid wave serve as a header, whole or cut.
    const std::string header = fixtures::readBytes(valid).substr(0, 44);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.wav", ""},
        {"text.wav", "This is not a recording at all.\n"},
        {"header-cut.wav", header.substr(0, 30)},
        {"no-frames.wav", header},  // a complete header and not one sample
        {"noise.mp3", std::string(4096, '\x5a')},
    };
    EXPECT_FALSE(decodeFile((dir / "missing.wav").string(), Layout::asRecorded));
    for (const auto& c : cases) {
        const std::string path = (dir / c.name).string();
        fixtures::writeBytes(path, c.bytes);
        // Every case is rejected both by the streaming open and by the whole-file decode to mono.
        EXPECT_FALSE(AudioFile::open(path, Layout::asRecorded)) << c.name;
        EXPECT_FALSE(decodeFile(path, Layout::mono)) << c.name;
    }
}

}  // namespace
}  // namespace platform
