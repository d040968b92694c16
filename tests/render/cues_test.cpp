// Cues a listener must never lose or confuse: the monster's side is heard in
// every moment of its looped growl, the level-up fanfare shares nothing with
// the special weapon's call, and spoken numbers stay clear of the radar's pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "mix.h"
#include "support/game_script.h"

namespace {

using namespace render;
using platform::HrtfMode;

// ---------------------------------------------------------------- the growl's side

constexpr long long kEncounterStart = 10000;  // the step that brings the monster
constexpr double kLoopMs = 2000;             // szorny.wav's length
constexpr int kLoops = 4;

// A monster met on the left (side 0 at the first facing) and left there,
// heard over the game's music for several loops of its growl.
Mix renderMonsterOnTheLeft(bool withMonster, HrtfMode mode = HrtfMode::off) {
    RenderedRun run(hrtf(mode));
    EXPECT_TRUE(run.opened()) << run.error();
    if (!run.opened()) return {};
    if (!withMonster) run.machine.giveNoHandle("hangok/szorny.wav");
    scripted::startGame(run.machine);
    run.machine.randValues({1, 199, 0, 19});
    run.machine.pressAt(kEncounterStart, {scripted::kUp});
    // Up does nothing in a fight; it only keeps the run going past the loops.
    run.machine.pressAt(kEncounterStart + 500 + long(kLoops * kLoopMs), {scripted::kUp});
    return run.run();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The growl alone (the mix less the same run without it), over every 50 ms of
// several loops, seams included: it keeps its level, so its side is heard
// at every moment, and it stays in the left ear (through HRTF, by the
// head's shadow). A growl that swelled and ebbed each loop fell to silence at
// every seam (its quietest 50 ms 34.5 dB under its median, beside music that
// took the side cue of the whole mix to 1 dB).
struct GrowlCase {
    HrtfMode mode;
    double leftOverRightDb;
};

class GrowlInTheMix : public ::testing::TestWithParam<GrowlCase> {};

TEST_P(GrowlInTheMix, KeepsItsLevelAndSideInEveryFiftyMilliseconds) {
    const HrtfMode mode = GetParam().mode;
    const Mix growl = minus(renderMonsterOnTheLeft(true, mode), renderMonsterOnTheLeft(false, mode));
    ASSERT_GT(growl.frames(), growl.frameAt(kEncounterStart + kLoops * kLoopMs));
    std::vector<double> levels, sides;
    for (double from = kEncounterStart; from + 50 <= kEncounterStart + kLoops * kLoopMs; from += 50) {
        levels.push_back(growl.rmsDb(0, from, from + 50));
        sides.push_back(growl.rmsDb(0, from, from + 50) - growl.rmsDb(1, from, from + 50));
    }
    const double typical = median(levels);
    const auto quietest = std::min_element(levels.begin(), levels.end());
    const auto weakestSide = std::min_element(sides.begin(), sides.end());
    std::printf("growl on the left, HRTF %s, over %zu windows of 50 ms: level median %.2f dBFS, quietest %.2f dB "
                "under it (window %td); left minus right median %.2f dB, weakest %.2f dB\n",
                mode == HrtfMode::on ? "on" : "off", levels.size(), typical, typical - *quietest,
                quietest - levels.begin(), median(sides), *weakestSide);
    EXPECT_GE(*quietest, typical - 6.0) << "window " << (quietest - levels.begin()) << " of 50 ms";
    EXPECT_GE(*weakestSide, GetParam().leftOverRightDb) << "window " << (weakestSide - sides.begin()) << " of 50 ms";
}

// Plain panning puts it in one ear only; HRTF leaves 3-4 dB between the ears.
INSTANTIATE_TEST_SUITE_P(Hrtf, GrowlInTheMix,
                         ::testing::Values(GrowlCase{HrtfMode::off, 10.0}, GrowlCase{HrtfMode::on, 2.0}),
                         [](const auto& info) { return std::string(info.param.mode == HrtfMode::on ? "On" : "Off"); });

// ---------------------------------------------------------------- tones in recordings

constexpr double kBlockMs = 20;  // a listener's (and the ear player's) short look

// The level of one frequency over a stretch of one channel, in dBFS of a sine
// (a Hann-windowed Fourier term).
double toneDb(const Mix& sound, double hz, long from, long count) {
    double re = 0, im = 0, weights = 0;
    for (long i = 0; i < count; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(count - 1));
        const double x = sound.at(from + i, 0) * w;
        re += x * std::cos(2 * std::numbers::pi * hz * double(i) / sound.rate);
        im += x * std::sin(2 * std::numbers::pi * hz * double(i) / sound.rate);
        weights += w;
    }
    return 20 * std::log10(2 * std::hypot(re, im) / weights + 1e-12);
}

// The level of a frequency in every 20 ms block of a recording.
std::vector<double> blockLevels(const Mix& sound, double hz) {
    std::vector<double> levels;
    const long block = sound.frameAt(kBlockMs);
    for (long from = 0; from + block <= sound.frames(); from += block) levels.push_back(toneDb(sound, hz, from, block));
    return levels;
}

Mix recording(const std::string& file) {
    const Mix sound = readMix(file);
    EXPECT_GT(sound.frames(), 0) << file << " cannot be read (run tools/make-sounds)";
    return sound;
}

// The special weapon's call is a chord of three high tones; the fanfare of a
// level-up must never sound it. A block holds a tone when the tone comes
// within 6 dB of its usual level in the call and stands 6 dB over the
// spectrum 150 Hz to either side, as a tone does (the voice's breadth does
// not). The brass fanfare, its D major chord ringing in its overtones, held
// two or three of them in 79 of its 145 blocks.
constexpr double kBesideHz = 150;
TEST(CallAndFanfare, NoBlockOfTheFanfareHoldsTwoOfTheCallsTones) {
    const Mix call = recording("hangok/kfegyvervesz.wav");
    const Mix fanfare = recording("hangok/szintlepes.wav");
    ASSERT_GT(call.frames(), 0);
    ASSERT_GT(fanfare.frames(), 0);
    const double tones[] = {1760, 2217, 2637};
    std::vector<int> held(fanfare.frames() / fanfare.frameAt(kBlockMs), 0);
    for (double hz : tones) {
        const double inCall = median(blockLevels(call, hz));
        const std::vector<double> inFanfare = blockLevels(fanfare, hz);
        const std::vector<double> below = blockLevels(fanfare, hz - kBesideHz);
        const std::vector<double> above = blockLevels(fanfare, hz + kBesideHz);
        for (std::size_t b = 0; b < inFanfare.size() && b < held.size(); ++b)
            held[b] += inFanfare[b] >= inCall - 6 && inFanfare[b] >= std::max(below[b], above[b]) + 6 ? 1 : 0;
        std::printf("%.0f Hz: %.1f dBFS in the call (median block), loudest block of the fanfare %.1f dBFS\n", hz,
                    inCall, *std::max_element(inFanfare.begin(), inFanfare.end()));
    }
    const long blocksWithTwo = std::count_if(held.begin(), held.end(), [](int n) { return n >= 2; });
    std::printf("fanfare blocks of 20 ms holding two or three of the call's tones: %ld of %zu\n", blocksWithTwo,
                held.size());
    EXPECT_EQ(blocksWithTwo, 0);
}

// The radar's pitch: the strongest frequency of its loudest block.
double radarPitch(const Mix& radar) {
    const long block = radar.frameAt(kBlockMs);
    long loudest = 0;
    double loudestDb = -300;
    for (long from = 0; from + block <= radar.frames(); from += block) {
        const double db = radar.rmsDb(0, 1000.0 * from / radar.rate, 1000.0 * (from + block) / radar.rate);
        if (db > loudestDb) loudestDb = db, loudest = from;
    }
    double pitch = 0, pitchDb = -300;
    for (double hz = 200; hz <= 8000; hz += 5) {
        const double db = toneDb(radar, hz, loudest, block);
        if (db > pitchDb) pitchDb = db, pitch = hz;
    }
    return pitch;
}

// "You face it" is the radar alone: no spoken number may come near it at its
// pitch. Every 20 ms block of every number clip stays 24 dB under the radar's
// ping there (at 1568 Hz the numbers came within 16 dB in the recordings,
// within 10 dB in the mix).
TEST(RadarAndNumbers, EveryNumberClipStaysFarUnderTheRadarAtItsPitch) {
    const Mix radar = recording("hangok/radar.wav");
    ASSERT_GT(radar.frames(), 0);
    const double pitch = radarPitch(radar);
    const std::vector<double> radarLevels = blockLevels(radar, pitch);
    const double ping = *std::max_element(radarLevels.begin(), radarLevels.end());
    for (const char* folder : {"hangok/szamok", "hangok/en/szamok"}) {  // Hungarian and English numbers
        SCOPED_TRACE(folder);
        double loudest = -300;
        std::string loudestClip;
        int clips = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".wav") continue;
            const Mix clip = recording(entry.path().string());
            if (clip.frames() < clip.frameAt(kBlockMs)) continue;
            ++clips;
            const std::vector<double> levels = blockLevels(clip, pitch);
            const double clipLoudest = *std::max_element(levels.begin(), levels.end());
            if (clipLoudest > loudest) loudest = clipLoudest, loudestClip = entry.path().filename().string();
        }
        std::printf("radar at %.0f Hz: ping %.1f dBFS; loudest clip of %s there %.1f dBFS (%s), %.1f dB under\n",
                    pitch, ping, folder, loudest, loudestClip.c_str(), ping - loudest);
        EXPECT_GE(clips, 20);
        EXPECT_GE(ping - loudest, 24.0) << loudestClip;
    }
}

}  // namespace
