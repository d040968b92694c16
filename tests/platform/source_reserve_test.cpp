// A burst of one-shot effects (a held Space, hundreds of plays in one tick)
// must not take the sources the tracked sounds and the music need.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

#include "audio_fixtures.h"
#include "platform/sound/openal_objects.h"
#include "platform/sound/sound_system.h"
#include "platform/sound/voice.h"

namespace platform {
namespace {

using fixtures::eventually;

ALint sampleOffset(Sound* sound) {
    ALint offset = 0;
    alGetSourcei(dynamic_cast<Voice&>(*sound).sourceId(), AL_SAMPLE_OFFSET, &offset);
    return offset;
}

// Heard: playing, and the mixer moves through its samples.
void expectHeard(Sound* sound, const char* what) {
    ASSERT_NE(sound, nullptr) << what << " did not start";
    auto& voice = dynamic_cast<Voice&>(*sound);
    EXPECT_TRUE(eventually([&] { return voice.isPlaying(); })) << what;
    const ALint first = sampleOffset(sound);
    EXPECT_TRUE(eventually([&] { return sampleOffset(sound) != first; })) << what << " is not mixed";
}

// OpenAL Soft counts its sources; the browser's OpenAL gives the largest int
// for each kind, whose plain sum overflowed into a negative count that left
// no source for any one-shot effect.
TEST(SourceReserveTest, SourceCountsAddUpWithoutOverflow) {
    constexpr int kMost = std::numeric_limits<int>::max();
    EXPECT_EQ(sourceCountOf(255, 1), 256);
    EXPECT_EQ(sourceCountOf(kMost, kMost), kMost);
    EXPECT_EQ(sourceCountOf(kMost, 1), kMost);
    EXPECT_GT(sourceCountOf(kMost, kMost) - kReservedSources, 0);
}

TEST(SourceReserveTest, ThreeHundredPlaysInOneTickLeaveTheMonsterTheRadarAndTheMusic) {
    test_support::ScratchFolder dir;
    const std::string shot = (dir / "loves.wav").string(), monster = (dir / "szorny.wav").string(),
                      radar = (dir / "radar.wav").string(), music = (dir / "zene.wav").string();
    ASSERT_TRUE(fixtures::writeTone(shot, {.seconds = 2.0}));
    ASSERT_TRUE(fixtures::writeTone(monster, {.seconds = 1.0}));
    ASSERT_TRUE(fixtures::writeTone(radar, {.seconds = 0.3}));
    ASSERT_TRUE(fixtures::writeTone(music, {.seconds = 6.0, .channels = 2}));

    SoundSystem sound;
    auto effects = sound.createEngine();
    auto monsters = sound.createEngine();
    auto tunes = sound.createEngine();
    ASSERT_TRUE(effects && monsters && tunes);

    for (int i = 0; i < 300; ++i) effects->play2D(shot, false, false, false);

    expectHeard(monsters->play3D(monster, {0, 0, 5}, true, false, true), "the monster");
    expectHeard(monsters->play2D(radar, true, false, true), "the radar");
    expectHeard(tunes->play2D(music, true, false, true), "the music");
    // The newest shot is heard too: an old one gave its source up for it.
    expectHeard(effects->play2D(shot, false, false, true), "the 301st shot");
}

}  // namespace
}  // namespace platform
