// Where the monster is heard in the mix: right of centre when it is on the
// right, left when on the left, centred ahead and behind, for every facing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "mix.h"
#include "support/game_script.h"

namespace {

using namespace render;
using platform::HrtfMode;
using scripted::kRight;

constexpr long long kEncounterStart = 10000;  // the step that brings the monster
constexpr long long kTurnEvery = 400;         // the monster is heard this long at each facing

enum class Place { ahead, left, behind, right };
const char* name(Place place) {
    static const char* names[] = {"ahead", "left", "behind", "right"};
    return names[int(place)];
}

// A monster met ahead (side 1 at the first facing), then four Right turns:
// left, behind, right and ahead again.
constexpr Place kHeard[] = {Place::ahead, Place::left, Place::behind, Place::right, Place::ahead};

struct Window {
    Place place;
    double leftDb, rightDb, brightnessDb;
    double balance() const { return rightDb - leftDb; }
};

Mix renderTurns(HrtfMode mode, bool withMonster) {
    RenderedRun run(hrtf(mode));
    EXPECT_TRUE(run.opened()) << run.error();
    if (!run.opened()) return {};
    if (!withMonster) run.machine.giveNoHandle("hangok/szorny.wav");
    scripted::startGame(run.machine);
    run.machine.randValues({1, 199, 1, 19});
    run.machine.pressAt(kEncounterStart, {scripted::kUp});
    for (int turn = 1; turn <= 4; ++turn) run.machine.pressAt(kEncounterStart + turn * kTurnEvery, {kRight});
    return run.run();
}

// The monster alone: the mix is the same run without it taken away, sample by
// sample (the mix is linear below the limiter, and the same on every run).
std::vector<Window> monsterPerFacing(HrtfMode mode) {
    Mix mix = renderTurns(mode, true);
    const Mix rest = renderTurns(mode, false);
    EXPECT_EQ(mix.samples.size(), rest.samples.size());
    if (mix.samples.size() != rest.samples.size()) return {};
    for (std::size_t i = 0; i < mix.samples.size(); ++i) mix.samples[i] -= rest.samples[i];
    std::vector<Window> windows;
    for (int i = 0; i < 5; ++i) {
        const double from = kEncounterStart + i * kTurnEvery + 100, to = from + kTurnEvery - 150;
        windows.push_back({kHeard[i], mix.rmsDb(0, from, to), mix.rmsDb(1, from, to), mix.brightnessDb(from, to)});
    }
    return windows;
}

::testing::AssertionResult describe(const std::vector<Window>& windows) {
    std::string text;
    char line[160];
    for (const Window& w : windows) {
        std::snprintf(line, sizeof line, "\n  %-6s left %.2f right %.2f (right-left %.2f) brightness %.2f dB",
                      name(w.place), w.leftDb, w.rightDb, w.balance(), w.brightnessDb);
        text += line;
    }
    return ::testing::AssertionSuccess() << text;
}

// Plain stereo panning: the side is plainly one ear's, ahead and behind both ears'.
TEST(MonsterInTheMix, WithoutHrtfRightIsRightLeftIsLeftAndAheadAndBehindAreCentred) {
    const std::vector<Window> windows = monsterPerFacing(HrtfMode::off);
    ASSERT_EQ(windows.size(), 5u);
    for (const Window& w : windows) {
        if (w.place == Place::right) {
            EXPECT_GE(w.balance(), 3.0) << describe(windows).message();
        }
        if (w.place == Place::left) {
            EXPECT_LE(w.balance(), -3.0) << describe(windows).message();
        }
        if (w.place == Place::ahead || w.place == Place::behind) {
            EXPECT_LE(std::abs(w.balance()), 1.0) << name(w.place) << describe(windows).message();
        }
    }
}

// Through HRTF the sides are still apart, and behind is duller than ahead:
// the head shadows its highs.
TEST(MonsterInTheMix, WithHrtfSidesStayApartAndBehindSoundsDuller) {
    const std::vector<Window> windows = monsterPerFacing(HrtfMode::on);
    ASSERT_EQ(windows.size(), 5u);
    const double behind = windows[2].brightnessDb;
    for (const Window& w : windows) {
        if (w.place == Place::right) {
            EXPECT_GE(w.balance(), 2.0) << describe(windows).message();
        }
        if (w.place == Place::left) {
            EXPECT_LE(w.balance(), -2.0) << describe(windows).message();
        }
        if (w.place == Place::ahead) {
            EXPECT_LE(std::abs(w.balance()), 1.0) << describe(windows).message();
            EXPECT_GE(w.brightnessDb - behind, 2.0) << describe(windows).message();
        }
    }
}

}  // namespace
