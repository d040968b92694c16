// Cues a listener must never lose: the monster's side is heard in every
// moment of its looped growl.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
Mix renderMonsterOnTheLeft(bool withMonster) {
    RenderedRun run(hrtf(HrtfMode::off));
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
// at every moment, and it stays in the left ear. A growl that swelled and
// ebbed each loop fell to silence at every seam (its quietest 50 ms 34.5 dB
// under its median, beside music that took the side cue to 1 dB).
TEST(GrowlInTheMix, KeepsItsLevelAndSideInEveryFiftyMilliseconds) {
    const Mix growl = minus(renderMonsterOnTheLeft(true), renderMonsterOnTheLeft(false));
    ASSERT_GT(growl.frames(), growl.frameAt(kEncounterStart + kLoops * kLoopMs));
    std::vector<double> levels, sides;
    for (double from = kEncounterStart; from + 50 <= kEncounterStart + kLoops * kLoopMs; from += 50) {
        levels.push_back(growl.rmsDb(0, from, from + 50));
        sides.push_back(growl.rmsDb(0, from, from + 50) - growl.rmsDb(1, from, from + 50));
    }
    const double typical = median(levels);
    const auto quietest = std::min_element(levels.begin(), levels.end());
    const auto weakestSide = std::min_element(sides.begin(), sides.end());
    std::printf("growl on the left over %zu windows of 50 ms: level median %.2f dBFS, quietest %.2f dB under it "
                "(window %td); left minus right median %.2f dB, weakest %.2f dB\n",
                levels.size(), typical, typical - *quietest, quietest - levels.begin(), median(sides), *weakestSide);
    EXPECT_GE(*quietest, typical - 6.0) << "window " << (quietest - levels.begin()) << " of 50 ms";
    EXPECT_GE(*weakestSide, 10.0) << "window " << (weakestSide - sides.begin()) << " of 50 ms";
}

}  // namespace
