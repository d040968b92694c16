/*
 * Checks WavePlayer, which plays one wave file at a time on an OpenAL device. With Wait::untilEnd,
 * play returns only after the sound has been heard; with Wait::no it returns at once, and any new
 * request ends the sound before it. Each test opens the device, writes a 0.3 s tone and a 3 s tone
 * into a scratch folder, and times play calls on the steady clock.
 */
#include "platform/sound/wave_player.h"

#include <gtest/gtest.h>

#include "audio_fixtures.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class WavePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = OpenAlDevice::open();
        // Without a sound card this needs OpenAL's null driver, chosen through ALSOFT_DRIVERS.
        ASSERT_TRUE(device) << "OpenAL Soft's null output should open (ALSOFT_DRIVERS=null)";
        player = std::make_unique<WavePlayer>(*device);
        ASSERT_TRUE(fixtures::writeTone(shortWave, {.seconds = 0.3}));
        ASSERT_TRUE(fixtures::writeTone(longWave, {.seconds = 3.0, .sampleRate = 8000}));
    }
    // How long a request took to return.
    milliseconds timed(const std::string& file, Wait wait) {
        // steady_clock, so changes to the wall clock cannot skew the measured time.
        const auto start = Clock::now();
        player->play(file, wait);
        return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    }

    test_support::ScratchFolder dir;
    const std::string shortWave = (dir / "short.wav").string();
    const std::string longWave = (dir / "long.wav").string();
    std::unique_ptr<OpenAlDevice> device;
    std::unique_ptr<WavePlayer> player;
};

TEST_F(WavePlayerTest, UntilEndReturnsOnceTheSoundHasBeenHeard) {
    const milliseconds took = timed(shortWave, Wait::untilEnd);
    // At least the tone's 300 ms, with a second of slack above for device startup and polling.
    EXPECT_GE(took, milliseconds(300));
    EXPECT_LT(took, milliseconds(1300));
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(WavePlayerTest, NoWaitReturnsWhileItPlays) {
    EXPECT_LT(timed(longWave, Wait::no), milliseconds(1000));
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(WavePlayerTest, ANewRequestEndsTheLast) {
    player->play(longWave, Wait::no);
    player->play(shortWave, Wait::no);
    // Only the short sound is left: silence long before the long one would end.
    EXPECT_TRUE(fixtures::eventually([&] { return !player->isPlaying(); }, milliseconds(1500)));
}

TEST_F(WavePlayerTest, TheFileMayBeRewrittenRightAfterANoWaitRequest) {
    player->play(longWave, Wait::no);
    fixtures::writeBytes(longWave, "rewritten at once\n");
    // Still playing after the file was rewritten shows the sound no longer depends on the file
    // once play has returned.
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(fixtures::writeTone(longWave, {.seconds = 0.2}));
    EXPECT_GE(timed(longWave, Wait::untilEnd), milliseconds(200));
}

TEST_F(WavePlayerTest, AnUnplayableFileEndsTheLastAndPlaysNothing) {
    fixtures::writeBytes((dir / "empty.wav").string(), "");
    fixtures::writeBytes((dir / "text.wav").string(), "not a recording\n");
    for (const std::string name : {"missing.wav", "empty.wav", "text.wav"}) {
        player->play(longWave, Wait::no);
        ASSERT_TRUE(player->isPlaying());
        // An unplayable file returns well under the long tone's length and leaves nothing playing,
        // so it still ended the long tone.
        EXPECT_LT(timed((dir / name).string(), Wait::untilEnd), milliseconds(200)) << name;
        EXPECT_FALSE(player->isPlaying()) << name;
    }
}

}  // namespace
}  // namespace platform
