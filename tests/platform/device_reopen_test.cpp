// A device opened in place of a lost one, on OpenAL Soft's null output (CTest
// sets ALSOFT_DRIVERS=null): old numbers are forgotten, cached recordings are
// made again, and every sound goes on where, how and as far as it was.
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <thread>

#include "audio_fixtures.h"
#include "platform/clock.h"
#include "platform/sound/openal_device.h"
#include "platform/sound/sound_stack.h"
#include "platform/sound/voice.h"

namespace platform {
namespace {

using fixtures::eventually;
using std::chrono::milliseconds;

constexpr int kRate = 22050;  // the fixtures' tones

ALint sourceInt(unsigned source, ALenum what) {
    ALint value = 0;
    alGetSourcei(source, what, &value);
    return value;
}

class DeviceReopenTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = OpenAlDevice::open();
        ASSERT_TRUE(device) << "OpenAL Soft's null output should open (ALSOFT_DRIVERS=null)";
        stack = std::make_unique<SoundStack>(Feeding::background, device.get());
        ASSERT_TRUE(fixtures::writeTone(tone, {.seconds = 0.5}));
        ASSERT_TRUE(fixtures::writeTone(blip, {.seconds = 0.05}));
        ASSERT_TRUE(fixtures::writeTone(song, {.seconds = 4.0, .channels = 2}));
    }
    void TearDown() override {
        engine.reset();
        stack.reset();
        device.reset();
    }
    // The device goes and a new one takes its place; the sounds go on from now.
    void replaceDevice() {
        const std::int64_t lostAt = nanosSinceStart();
        ASSERT_TRUE(device->reopen());
        stack->resume(lostAt);
    }
    // OpenAL Soft 1.24 (ALC_SOFT_reopen_device) reopens the same device in
    // place and keeps its objects; 1.19 makes a new device from scratch.
    static bool reopensInPlace() {
        return alcIsExtensionPresent(alcGetContextsDevice(alcGetCurrentContext()), "ALC_SOFT_reopen_device") ==
               ALC_TRUE;
    }
    bool fresh(Sound* sound) {
        const unsigned id = dynamic_cast<Voice*>(sound)->sourceId();
        return id != 0 && alIsSource(id) == AL_TRUE;
    }

    test_support::ScratchFolder dir;
    const std::string tone = (dir / "tone.wav").string();
    const std::string blip = (dir / "blip.wav").string();
    const std::string song = (dir / "song.wav").string();
    std::unique_ptr<OpenAlDevice> device;
    std::unique_ptr<SoundStack> stack;
    std::unique_ptr<OpenAlEngine> engine;
};

// OpenAL Soft numbers a new device's objects from 1 again: deleting the old
// owner's number would delete the new owner's object.
TEST_F(DeviceReopenTest, NumbersOfTheOldDeviceAreForgottenNotDeleted) {
    AlSource oldSource = AlSource::create();
    AlBuffer oldBuffer = AlBuffer::create();
    ASSERT_TRUE(oldSource && oldBuffer);
    const bool inPlace = reopensInPlace();
    ASSERT_TRUE(device->reopen());
    if (inPlace) {
        // The same numbers name the same objects still.
        EXPECT_FALSE(oldSource.stale());
        EXPECT_FALSE(oldBuffer.stale());
        EXPECT_EQ(alIsSource(oldSource.id()), AL_TRUE);
        EXPECT_EQ(alIsBuffer(oldBuffer.id()), AL_TRUE);
        return;
    }
    EXPECT_TRUE(oldSource.stale());
    EXPECT_TRUE(oldBuffer.stale());
    EXPECT_EQ(oldSource.state(), AL_STOPPED);

    AlSource newSource = AlSource::create();
    AlBuffer newBuffer = AlBuffer::create();
    ASSERT_TRUE(newSource && newBuffer);
    EXPECT_FALSE(newSource.stale());
    oldSource.reset();
    oldBuffer.reset();
    EXPECT_EQ(alIsSource(newSource.id()), AL_TRUE);
    EXPECT_EQ(alIsBuffer(newBuffer.id()), AL_TRUE);
}

TEST_F(DeviceReopenTest, CachedRecordingsAreMadeAgainFromWhatWasDecoded) {
    const auto stamp = os::stampOf(tone);
    ASSERT_TRUE(stamp);
    const std::optional<PcmAudio> pcm = decodeFile(tone, Layout::stereo);
    ASSERT_TRUE(pcm);
    const auto before = stack->cache().storeDecoded(tone, Layout::stereo, *stamp, *pcm);
    ASSERT_TRUE(before);
    const bool inPlace = reopensInPlace();
    ASSERT_TRUE(device->reopen());

    const auto after = stack->cache().find(tone, Layout::stereo, *stamp);
    ASSERT_TRUE(after);
    // Kept where the device reopened in place, made again where it is new.
    EXPECT_EQ(before->stale(), !inPlace);
    EXPECT_FALSE(after->stale());
    ALint size = 0;
    alGetBufferi(after->id(), AL_SIZE, &size);
    EXPECT_EQ(std::size_t(size), pcm->samples.size() * sizeof(std::int16_t));
}

// Playing on the default output, its change (headphones plugged in) is taken
// as a loss until the device reopens on the new default. OpenAL Soft 1.19
// tells of no such change; a device the player named is never followed.
TEST_F(DeviceReopenTest, AChangedDefaultOutputIsFollowedAndANamedDeviceIsNot) {
    if (!device->followsDefaultOutput()) GTEST_SKIP() << "this OpenAL Soft tells of no change of the default output";
    ASSERT_TRUE(device->connected());
    noteDefaultOutputChanged();
    EXPECT_FALSE(device->connected());
    ASSERT_TRUE(device->reopen());
    EXPECT_TRUE(device->connected());

    engine.reset();
    stack.reset();
    device.reset();
    SoundSettings named;
    named.device = "No Output";
    device = OpenAlDevice::open(named);
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->followsDefaultOutput());
    noteDefaultOutputChanged();
    EXPECT_TRUE(device->connected());
}

TEST_F(DeviceReopenTest, SoundsGoOnAsTheyWereAskedAndAsFarAsTheyHadGone) {
    engine = stack->createEngine();
    Sound* music = engine->play2D(tone, true, false, true);
    Sound* radar = engine->play3D(tone, {2, 0, 1}, true, true, true);
    Sound* midway = engine->play2D(tone, false, false, true);
    Sound* ended = engine->play2D(blip, false, false, true);
    ASSERT_TRUE(music && radar && midway && ended);
    std::this_thread::sleep_for(milliseconds(200));
    replaceDevice();

    for (Sound* sound : {music, radar, midway}) {
        EXPECT_FALSE(sound->isFinished());
        EXPECT_TRUE(fresh(sound));
    }
    EXPECT_TRUE(ended->isFinished()) << "it had been heard to its end";
    const unsigned midwaySource = dynamic_cast<Voice*>(midway)->sourceId();
    const ALint offset = sourceInt(midwaySource, AL_SAMPLE_OFFSET);
    EXPECT_GE(offset, kRate * 15 / 100) << "not started over";
    EXPECT_LT(offset, kRate * 45 / 100);
    EXPECT_EQ(sourceInt(midwaySource, AL_LOOPING), AL_FALSE);

    const unsigned radarSource = dynamic_cast<Voice*>(radar)->sourceId();
    EXPECT_NE(sourceInt(radarSource, AL_SOURCE_STATE), AL_PLAYING) << "still paused";
    EXPECT_EQ(sourceInt(radarSource, AL_LOOPING), AL_TRUE);
    std::array<float, 3> at{};
    alGetSource3f(radarSource, AL_POSITION, &at[0], &at[1], &at[2]);
    EXPECT_EQ(at, (std::array<float, 3>{2, 0, -1})) << "where it was, in OpenAL's frame";
    radar->setIsPaused(false);
    EXPECT_EQ(sourceInt(radarSource, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(sourceInt(dynamic_cast<Voice*>(music)->sourceId(), AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(DeviceReopenTest, AStreamGoesOnWhereItWas) {
    engine = stack->createEngine(0.2);  // the song streams
    Sound* streamed = engine->play2D(song, false, false, true);
    ASSERT_NE(streamed, nullptr);
    auto* voice = dynamic_cast<Voice*>(streamed);
    ASSERT_TRUE(eventually([&] { return voice->isPlaying(); }));
    std::this_thread::sleep_for(milliseconds(2000));
    replaceDevice();

    EXPECT_FALSE(streamed->isFinished());
    ASSERT_TRUE(eventually([&] { return voice->isPlaying(); })) << "the streamer plays it again";
    EXPECT_TRUE(fresh(streamed));
    // Four seconds in all, two of them heard: it ends about two seconds on
    // (a buffer or so may be heard twice), not four as it would from the start.
    const auto resumed = std::chrono::steady_clock::now();
    ASSERT_TRUE(eventually([&] { return streamed->isFinished(); }, milliseconds(5000)));
    EXPECT_LT(std::chrono::steady_clock::now() - resumed, milliseconds(3300));
}

TEST(Timeline, CountsWhatWasHeard) {
    constexpr std::int64_t second = 1'000'000'000;
    const struct {
        const char* what;
        bool looped;
        bool paused;
        std::int64_t at;
        long long offset;
        bool ended;
    } cases[] = {
        {"playing", false, false, second / 2, 500, false},
        {"played through", false, false, 2 * second, 1000, true},
        {"looped past its end", true, false, 2 * second + second / 4, 250, false},
        {"paused from the start", false, true, 5 * second, 0, false},
    };
    for (const auto& c : cases) {
        const Timeline timeline(1000, 1000, c.looped, c.paused, 0);
        EXPECT_EQ(timeline.offsetAt(c.at), c.offset) << c.what;
        EXPECT_EQ(timeline.endedBy(c.at), c.ended) << c.what;
    }

    Timeline paused(1000, 1000, false, false, 0);
    paused.pause(second / 4);
    EXPECT_EQ(paused.offsetAt(3 * second), 250) << "a pause holds its place";
    paused.play(3 * second);
    EXPECT_EQ(paused.offsetAt(3 * second + second / 2), 750);
    paused.restart(100, 4 * second);
    EXPECT_EQ(paused.offsetAt(4 * second + second / 10), 200) << "going on from a new device";
}

}  // namespace
}  // namespace platform
