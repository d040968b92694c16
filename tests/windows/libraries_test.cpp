// The Windows builds of the sound libraries, as the game will use them: libsndfile reads and writes WAV
// and MP3 (mpg123 decodes, lame encodes) on wide-character paths, and OpenAL Soft plays a tone at the
// listener's right through its wave writer, with and without its built-in HRTF.
#include <windows.h>

// Checks the Windows sound libraries through libsndfile's wide-character open and OpenAL Soft's
// wave writer; the define before sndfile.h makes sndfile.h declare sf_wchar_open. A global
// environment makes one scratch folder per process before any test runs. readSound and writeSound
// move float frames through libsndfile, and rms, peak and frequency measure what comes back. The
// OpenAL tests write an alsoft.ini into that folder and set ALSOFT_CONF before the first device
// opens, so the wave driver records each played tone into one stereo file that readSound then
// reads.
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#include <sndfile.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh folder for the run, its name in Hungarian letters and with a space, as a player's may be.
class ScratchFolder : public ::testing::Environment {
public:
    static const fs::path& path() { return folder; }
    void SetUp() override {
        // The process id keeps the folders of test processes running at the same time apart.
        folder = fs::temp_directory_path() / (L"Vaksötét próba " + std::to_wstring(GetCurrentProcessId()));
        fs::create_directories(folder);
    }
    // Runs after every test, so any file a test leaves in the folder goes with it.
    void TearDown() override { fs::remove_all(folder); }

private:
    // Static so that path() works from static code such as OpenAlTest's SetUpTestSuite.
    static inline fs::path folder;
};
// Registered at namespace scope, the environment is in place before RUN_ALL_TESTS, so the folder
// exists before the first test.
[[maybe_unused]] auto* const scratch = ::testing::AddGlobalTestEnvironment(new ScratchFolder);

struct Sound {
    SF_INFO info{};
    // The frames actually decoded, which the tests compare with info.frames, the count the file's
    // header announces.
    sf_count_t framesRead = 0;
    std::vector<float> samples;  // interleaved
};

Sound readSound(const fs::path& file) {
    Sound sound;
    // On failure the Sound comes back with framesRead 0 and no samples, and the test is marked
    // failed.
    SNDFILE* in = sf_wchar_open(file.c_str(), SFM_READ, &sound.info);
    if (in == nullptr) {
        ADD_FAILURE() << "libsndfile cannot open " << file.string() << ": " << sf_strerror(nullptr);
        return sound;
    }
    // Room for 4096 frames; the last read may return fewer, so only got * channels floats are
    // copied: 1000 stereo frames left copy 2000 floats.
    std::vector<float> block(4096 * sound.info.channels);
    sf_count_t got = 0;
    while ((got = sf_readf_float(in, block.data(), 4096)) > 0) {
        sound.samples.insert(sound.samples.end(), block.begin(), block.begin() + got * sound.info.channels);
        sound.framesRead += got;
    }
    sf_close(in);
    return sound;
}

void writeSound(const fs::path& file, int format, int rate, int channels, const std::vector<float>& samples) {
    SF_INFO info{};
    info.format = format;
    info.samplerate = rate;
    info.channels = channels;
    SNDFILE* out = sf_wchar_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << "libsndfile cannot write " << file.string() << ": " << sf_strerror(nullptr);
    // Frames, not samples: 88200 floats written as stereo are 44100 frames.
    EXPECT_EQ(sf_writef_float(out, samples.data(), sf_count_t(samples.size()) / channels),
              sf_count_t(samples.size()) / channels);
    EXPECT_EQ(sf_close(out), 0);
}

std::vector<float> sine(int frames, int rate, double hertz, float amplitude) {
    std::vector<float> samples(frames);
    // Mono: one sample per frame. At 440 Hz and 44100 Hz a period lasts about 100.2 samples.
    for (int i = 0; i < frames; ++i) samples[i] = amplitude * float(std::sin(2 * std::numbers::pi * hertz * i / rate));
    return samples;
}

// The root mean square of one channel over frames [from, to) (all of them by default).
double rms(const Sound& sound, int channel, sf_count_t from = 0, sf_count_t to = -1) {
    // A negative `to` means up to the last frame read.
    if (to < 0) to = sound.framesRead;
    double sum = 0;
    for (sf_count_t frame = from; frame < to; ++frame) {
        // Interleaved: in stereo, frame 3 of channel 1 is sample 3 * 2 + 1 = 7.
        const double sample = sound.samples[size_t(frame * sound.info.channels + channel)];
        sum += sample * sample;
    }
    // For a sine of amplitude 0.5 this tends to 0.5 / sqrt 2, about 0.354, which the MP3 test
    // expects.
    return std::sqrt(sum / double(to - from));
}

float peak(const Sound& sound) {
    float highest = 0;
    for (float sample : sound.samples) highest = std::max(highest, std::fabs(sample));
    return highest;
}

// The frequency of a mono tone from its upward zero crossings, the silence around it aside.
double frequency(const Sound& sound) {
    std::vector<size_t> crossings;
    for (size_t i = 1; i < sound.samples.size(); ++i)
        if (sound.samples[i - 1] < 0 && sound.samples[i] >= 0) crossings.push_back(i);
    if (crossings.size() < 2) return 0;
    // Crossings minus one whole periods between the first crossing and the last: 441 crossings
    // spanning 44000 samples at 44100 Hz give 440 * 44100 / 44000, about 441 Hz. The sample index
    // is used as a frame, so this holds only for mono.
    return double(crossings.size() - 1) * sound.info.samplerate / double(crossings.back() - crossings.front());
}

std::string utf8(const fs::path& path) {
    // Copied byte by byte into a std::string so that the path's UTF-8 can go through a narrow
    // ofstream into the ini file.
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

TEST(SndfileTest, WaveComesBackSampleForSample) {
    std::vector<short> samples;  // every 16-bit value once, different on the two channels
    // 65536 frames; the right channel, -1 - value, is the bitwise complement of the left, so the
    // two channels never hold the same value.
    for (int value = -32768; value < 32768; ++value) {
        samples.push_back(short(value));
        samples.push_back(short(-1 - value));
    }
    const sf_count_t frames = sf_count_t(samples.size()) / 2;
    const fs::path file = ScratchFolder::path() / L"számok próba.wav";
    SF_INFO info{};
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    info.samplerate = 22050;
    info.channels = 2;
    SNDFILE* out = sf_wchar_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(sf_writef_short(out, samples.data(), frames), frames);
    sf_close(out);

    SF_INFO readInfo{};
    SNDFILE* in = sf_wchar_open(file.c_str(), SFM_READ, &readInfo);
    ASSERT_NE(in, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(readInfo.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(readInfo.samplerate, 22050);
    EXPECT_EQ(readInfo.channels, 2);
    // A fatal check, because `read` is sized from `frames` and must match what the file holds.
    ASSERT_EQ(readInfo.frames, frames);
    std::vector<short> read(samples.size());
    EXPECT_EQ(sf_readf_short(in, read.data(), frames), frames);
    sf_close(in);
    EXPECT_EQ(read, samples);
}

TEST(SndfileTest, Mp3EncodedByLameDecodesByMpg123ToTheSameTone) {
    const fs::path file = ScratchFolder::path() / L"hang próba.mp3";
    // One second of a 440 Hz mono tone at half amplitude.
    writeSound(file, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, sine(44100, 44100, 440, 0.5f));

    const Sound sound = readSound(file);
    EXPECT_EQ(sound.info.format, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    EXPECT_EQ(sound.info.samplerate, 44100);
    EXPECT_EQ(sound.info.channels, 1);
    EXPECT_EQ(sound.framesRead, sound.info.frames) << "decoded as long as announced";
    // The encoder pads to whole MP3 frames of 1152 samples and adds its delay: at most two frames more.
    EXPECT_GE(sound.framesRead, 44100);
    // 44100 frames at most two MP3 frames of 1152 longer allow up to 46404.
    EXPECT_LE(sound.framesRead, 44100 + 2 * 1152);
    EXPECT_NEAR(frequency(sound), 440, 440 * 0.02);
    // Away from the encoder's delay and padding at the ends.
    EXPECT_NEAR(rms(sound, 0, 11025, 33075), 0.5 / std::numbers::sqrt2, 0.5 / std::numbers::sqrt2 * 0.05);
}

TEST(SndfileTest, DecodesTheMenuMusic) {
    const wchar_t* music = _wgetenv(L"VAKSOTET_MENU_MUSIC");
    // Skipped, not failed, when the variable is unset.
    if (music == nullptr) GTEST_SKIP() << "VAKSOTET_MENU_MUSIC names no recording (hangok/ not rendered)";

    const Sound sound = readSound(music);
    EXPECT_EQ(sound.info.format, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    EXPECT_EQ(sound.info.samplerate, 44100);
    EXPECT_EQ(sound.info.channels, 2);
    EXPECT_EQ(sound.framesRead, sound.info.frames) << "decoded as long as announced";
    EXPECT_GT(sound.framesRead, 10 * 44100) << "the menu music lasts longer than 10 s";
    EXPECT_GT(peak(sound), 0.05f) << "not silence";
    EXPECT_LE(peak(sound), 1.0f);
    std::printf("menu music: %lld frames, %d Hz, %d channels, peak %.3f\n", (long long)sound.framesRead,
                sound.info.samplerate, sound.info.channels, double(peak(sound)));
}

// OpenAL Soft reads its configuration once, at its first use: every test of it plays into the same file.
class OpenAlTest : public ::testing::Test {
public:
    static fs::path toneFile() { return ScratchFolder::path() / L"hang.wav"; }

    static void SetUpTestSuite() {
        const fs::path config = ScratchFolder::path() / L"alsoft.ini";
        // The wave driver writes to the file instead of a sound device; stereo at 44100 Hz is what
        // the tone test checks on reading it back.
        std::ofstream(config) << "[general]\ndrivers = wave\nchannels = stereo\nfrequency = 44100\n"
                              << "[wave]\nfile = " << utf8(toneFile()) << "\n";
        // Has to come before the first alcOpenDevice in the process, which SetUpTestSuite does for
        // the suite's tests.
        _wputenv_s(L"ALSOFT_CONF", config.c_str());
    }
};

TEST_F(OpenAlTest, OffersTheExtensionsTheGameUses) {
    ALCdevice* device = alcOpenDevice(nullptr);
    ASSERT_NE(device, nullptr);
    for (const char* extension : {"ALC_SOFT_HRTF", "ALC_SOFT_reopen_device", "ALC_SOFT_output_mode"})
        EXPECT_TRUE(alcIsExtensionPresent(device, extension)) << extension;
    EXPECT_TRUE(alcIsExtensionPresent(nullptr, "ALC_SOFT_system_events"));
    ALCint hrtfs = 0;
    alcGetIntegerv(device, ALC_NUM_HRTF_SPECIFIERS_SOFT, 1, &hrtfs);
    ASSERT_GE(hrtfs, 1);
    auto alcGetStringi = reinterpret_cast<LPALCGETSTRINGISOFT>(alcGetProcAddress(device, "alcGetStringiSOFT"));
    EXPECT_STREQ(alcGetStringi(device, ALC_HRTF_SPECIFIER_SOFT, 0), "Built-In HRTF");
    EXPECT_TRUE(alcCloseDevice(device));
}

class OpenAlToneTest : public OpenAlTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OpenAlToneTest, PlaysAToneAtTheRightIntoItsFile) {
    const bool hrtf = GetParam();
    ALCdevice* device = alcOpenDevice(nullptr);
    ASSERT_NE(device, nullptr);
    // The attribute list is key–value pairs ended by 0; ALC_HRTF_SOFT asks for the HRTF on or off.
    const ALCint attributes[] = {ALC_HRTF_SOFT, hrtf ? ALC_TRUE : ALC_FALSE, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(alcMakeContextCurrent(context));
    ALCint status = 0;
    alcGetIntegerv(device, ALC_HRTF_STATUS_SOFT, 1, &status);
    EXPECT_EQ(status, hrtf ? ALC_HRTF_ENABLED_SOFT : ALC_HRTF_DISABLED_SOFT);

    std::vector<ALshort> pcm;
    // 22050 frames at 44100 Hz is the half-second tone, scaled to the 16-bit range.
    for (float sample : sine(22050, 44100, 1000, 0.5f)) pcm.push_back(ALshort(sample * 32767));
    ALuint buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(ALshort)), 44100);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    // With OpenAL's default listener at the origin looking down -Z, +X is to its right.
    alSource3f(source, AL_POSITION, 1, 0, 0);
    alSourcePlay(source);
    ALint state = AL_PLAYING;
    // The loop also ends after 10 s, so a source that never stops cannot hang the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (state == AL_PLAYING && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        alGetSourcei(source, AL_SOURCE_STATE, &state);
    }
    EXPECT_EQ(state, AL_STOPPED) << "the half-second tone ended";
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    // The file is only read after the device is closed.
    ASSERT_TRUE(alcCloseDevice(device));  // the wave writer completes its file

    const Sound sound = readSound(toneFile());
    EXPECT_EQ(sound.info.samplerate, 44100);
    ASSERT_EQ(sound.info.channels, 2);
    // At least the tone's 22050 frames; the writer may add more.
    EXPECT_GE(sound.framesRead, 22050);
    const double left = rms(sound, 0), right = rms(sound, 1);
    std::printf("hrtf %s: left %.4f, right %.4f\n", hrtf ? "on" : "off", left, right);
    // The RMS of a half-amplitude tone is about 0.35 when heard in full, well above 0.05.
    EXPECT_GT(right, 0.05) << "the tone is heard";
    // Plain panning leaves the left silent; the HRTF lets the far ear hear it, less loud.
    EXPECT_GT(right, hrtf ? 1.5 * left : 10 * left) << "at the right";
}

// Names the two runs after the parameter, with false first.
INSTANTIATE_TEST_SUITE_P(HrtfOffAndOn, OpenAlToneTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithHrtf" : "WithoutHrtf"; });

}  // namespace
