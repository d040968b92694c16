// Levels a player can follow: speech stands well over the music playing
// beside it, the music stays audible, and the loudest moment of a fight
// does not clip.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "mix.h"
#include "platform/sound/audio_file.h"
#include "support/game_script.h"

namespace {

using namespace render;
using platform::HrtfMode;

double secondsOf(const std::string& file) {
    auto audio = platform::AudioFile::open(file, platform::Layout::asRecorded);
    return audio ? double(audio->frames()) / audio->sampleRate() : 0;
}

struct Balance {
    double speechDb, musicDb;
    double over() const { return speechDb - musicDb; }
};

// Renders a run twice, once with the speech muted, and compares the speech
// alone with the rest over the speech's own stretch.
template <typename Script>
Balance speechOverMusic(HrtfMode mode, Script script, MutingPlatform::Choice isSpeech, double fromMs,
                        double lengthMs) {
    // One renderer at a time.
    auto render = [&](bool withSpeech) {
        RenderedRun run(hrtf(mode));
        EXPECT_TRUE(run.opened()) << run.error();
        if (!run.opened()) return Mix{};
        script(run.machine);
        if (!withSpeech) run.muted = isSpeech;
        return run.run();
    };
    const Mix rest = render(false);
    const Mix speech = minus(render(true), rest);
    return {speech.rmsDb(fromMs, fromMs + lengthMs), rest.rmsDb(fromMs, fromMs + lengthMs)};
}

const char* modeName(HrtfMode mode) { return mode == HrtfMode::on ? "HRTF on" : "HRTF off"; }

class SpeechOverMusic : public ::testing::TestWithParam<HrtfMode> {};

// The main menu's second item, spoken over the menu music.
TEST_P(SpeechOverMusic, AMenuItem) {
    constexpr long long kKeyAt = 6000;
    const std::string item = "hangok/menu/hangszoroteszt.wav";
    const Balance b = speechOverMusic(
        GetParam(),
        [&](scripted::ScriptedPlatform& m) {
            m.pressAt(kKeyAt, {scripted::kDown});
            m.pressAt(kKeyAt + 4000, {scripted::kDown});  // the menu goes on past the item
        },
        [&](const std::string& file) { return file == item; }, kKeyAt, secondsOf(item) * 1000);
    std::printf("menu item, %s: speech %.2f music %.2f over %.2f dB\n", modeName(GetParam()), b.speechDb,
                b.musicDb, b.over());
    EXPECT_GE(b.over(), 8.0) << modeName(GetParam());
    EXPECT_LE(b.over(), 14.0) << modeName(GetParam()) << ": the music should stay audible";
}

// A readout in the step loop, spoken over the game's music.
TEST_P(SpeechOverMusic, AReadout) {
    constexpr long long kKeyAt = 9000;
    const Balance b = speechOverMusic(
        GetParam(),
        [&](scripted::ScriptedPlatform& m) {
            scripted::startGame(m);
            m.randValues({5, 199});
            m.pressAt(kKeyAt, {scripted::key('m')});
            m.pressAt(kKeyAt + 3000, {scripted::kEsc});
        },
        [](const std::string& file) { return file == "szamok.wav"; }, kKeyAt, secondsOf("szamok.wav") * 1000);
    std::printf("readout, %s: speech %.2f music %.2f over %.2f dB\n", modeName(GetParam()), b.speechDb,
                b.musicDb, b.over());
    EXPECT_GE(b.over(), 8.0) << modeName(GetParam());
    EXPECT_LE(b.over(), 14.0) << modeName(GetParam()) << ": the music should stay audible";
}

INSTANTIATE_TEST_SUITE_P(Hrtf, SpeechOverMusic, ::testing::Values(HrtfMode::off, HrtfMode::on),
                         [](const auto& info) { return std::string(info.param == HrtfMode::on ? "On" : "Off"); });

}  // namespace

namespace {

constexpr double kFullScaleDb = 1e-5;

// The loudest moment of a fight: the monster and the radar ahead, three shots
// in a tenth of a second, its hurt cries and its death over them.
TEST(FightInTheMix, NeverClips) {
    for (HrtfMode mode : {HrtfMode::off, HrtfMode::on}) {
        RenderedRun run(hrtf(mode));
        ASSERT_TRUE(run.opened()) << run.error();
        constexpr long long kEncounterStart = 10000;
        scripted::startGame(run.machine);
        run.machine.randValues({1, 199, 1, 19});
        run.machine.pressAt(kEncounterStart, {scripted::kUp});
        for (int shot = 1; shot <= 3; ++shot) run.machine.pressAt(kEncounterStart + 200 + shot * 40, {scripted::kSpace});
        run.machine.pressAt(kEncounterStart + 3000, {scripted::kEsc});
        const Mix mix = run.run();
        ASSERT_TRUE(run.machine.log().has("play2D effektmotor hangok/szornyhalal.wav")) << run.machine.log();
        const double peak = mix.peakDb(kEncounterStart, kEncounterStart + 2500);
        std::printf("fight peak, %s: %.2f dBFS\n", modeName(mode), peak);
        // OpenAL Soft's limiter holds the fight at full scale; its float
        // arithmetic may leave a sample a few units in the last place over
        // 1.0 (1e-6 dB), which is no clip.
        EXPECT_LE(peak, kFullScaleDb) << modeName(mode);
        EXPECT_GT(peak, -12.0) << modeName(mode) << ": the fight should be heard";
    }
}

}  // namespace
