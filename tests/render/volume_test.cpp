// The player's levels in the rendered mix: a level turns its own kind of
// recording up or down by just that much and leaves the others as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "mix.h"

namespace {

using namespace render;

const std::string kMenuMusic = "hangok/zene/menuzene.mp3";

bool isMenuMusic(const std::string& file) { return file == kMenuMusic; }
// The menu's spoken sounds: "Menü" after its chime, and the items.
bool isMenuSpeech(const std::string& file) { return file.starts_with("hangok/menu"); }

// The main menu, its music, and its second item spoken at 3 s; `muted` recordings play silent.
Mix renderMenu(platform::SoundLevels levels, MutingPlatform::Choice muted) {
    platform::SoundSettings settings = hrtf(platform::HrtfMode::off);
    settings.levels = levels;
    RenderedRun run(settings);
    EXPECT_TRUE(run.opened()) << run.error();
    if (!run.opened()) return Mix{};
    run.machine.pressAt(3000, {scripted::kDown});
    run.machine.pressAt(6000, {scripted::kDown});
    run.muted = std::move(muted);
    return run.run();
}

// The largest difference between two mixes of the same length, sample by sample.
float largestDifference(const Mix& a, const Mix& b, float scaleOfB) {
    if (a.samples.size() != b.samples.size() || a.samples.empty()) return 1e9f;
    float largest = 0;
    for (std::size_t i = 0; i < a.samples.size(); ++i)
        largest = std::max(largest, std::fabs(a.samples[i] - scaleOfB * b.samples[i]));
    return largest;
}

TEST(VolumeTest, MinusSixDbOfMusicLowersTheMusicBySixDbAndLeavesTheSpeechAlone) {
    platform::SoundLevels quieterMusic;
    quieterMusic.musicDb = -6;

    const Mix music = renderMenu({}, isMenuSpeech);
    const Mix quieter = renderMenu(quieterMusic, isMenuSpeech);
    ASSERT_GT(music.rmsDb(1500, 6000), -60) << "the menu music is heard";
    EXPECT_NEAR(quieter.rmsDb(1500, 6000) - music.rmsDb(1500, 6000), -6.0, 0.05);
    // Sample by sample: the same music, a factor of 10^(-6/20) down.
    EXPECT_LT(largestDifference(quieter, music, float(std::pow(10.0, -6.0 / 20))), 1e-4f);

    const Mix speech = renderMenu({}, isMenuMusic);
    const Mix speechBesideQuieterMusic = renderMenu(quieterMusic, isMenuMusic);
    ASSERT_GT(speech.rmsDb(3000, 4000), -60) << "the menu item is heard";
    EXPECT_LT(largestDifference(speechBesideQuieterMusic, speech, 1.0f), 1e-6f);
}

TEST(VolumeTest, ALevelAboveZeroRaisesPastTheUsualCeilingOfASourcesGain) {
    platform::SoundLevels louderMusic;
    louderMusic.musicDb = 6;  // the music peaks well under full scale: the limiter stays out of it
    const Mix music = renderMenu({}, isMenuSpeech);
    const Mix louder = renderMenu(louderMusic, isMenuSpeech);
    EXPECT_NEAR(louder.rmsDb(1500, 6000) - music.rmsDb(1500, 6000), 6.0, 0.05);
}

TEST(VolumeTest, TheSpeechLevelReachesTheSpeechOnly) {
    platform::SoundLevels quieterSpeech;
    quieterSpeech.speechDb = -12;
    quieterSpeech.effectsDb = -40;  // the menu has no effect: nothing else may change

    const Mix speech = renderMenu({}, isMenuMusic);
    const Mix quieter = renderMenu(quieterSpeech, isMenuMusic);
    EXPECT_NEAR(quieter.rmsDb(3000, 4000) - speech.rmsDb(3000, 4000), -12.0, 0.05);
    const Mix music = renderMenu({}, isMenuSpeech);
    const Mix musicBesideQuieterSpeech = renderMenu(quieterSpeech, isMenuSpeech);
    EXPECT_LT(largestDifference(musicBesideQuieterSpeech, music, 1.0f), 1e-6f);
}

}  // namespace
