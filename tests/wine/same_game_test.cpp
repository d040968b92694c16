// One game on both systems: a trace recorded by the Linux program replays
// under Wine with no difference and one recorded under Wine replays on Linux;
// a fight rendered by both puts the monster where the trace says it was, at
// every place of every encounter.
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/terminal_player.h"
#include "platform/trace_lines.h"
#include "support/scratch_folder.h"
#include "wine_program_test.h"

namespace wine {
namespace {

using e2e::Launch;
using e2e::Millis;
using e2e::ProgramRun;
using e2e::TerminalPlayer;
namespace keys = e2e::keys;

// ---- Where the monster is in a fight's trace -----------------------------------

enum class Place { ahead, right, behind, left };  // by (side - facing) mod 4, as the game places it
const char* nameOf(Place place) {
    static const char* names[] = {"ahead", "right", "behind", "left"};
    return names[static_cast<int>(place)];
}

// A stretch of the game in which the monster stood still, in milliseconds of the trace.
struct Stretch {
    int encounter = 0;  // counted from 1
    Place place = Place::ahead;
    long long fromMs = 0, toMs = 0;
};

// The monster's places through the trace: from its first line to the first
// Right turn, from turn to turn, and from the last to the monster's end. The
// draw after its first line gives its side; each encounter starts at facing 1.
std::vector<Stretch> monsterStretches(const std::vector<std::string>& lines) {
    std::vector<Stretch> stretches;
    int encounter = 0, side = -1, facing = 1;
    bool inEncounter = false, afterPrefix = false;
    Stretch current;
    auto placeNow = [&] { return static_cast<Place>(((side - facing) % 4 + 4) % 4); };
    for (const std::string& line : lines) {
        const auto stamped = platform::trace_lines::splitStamp(line);
        if (!stamped) continue;
        const std::string_view text = stamped->entry;
        if (text.starts_with("play3D szornymotor hangok/szorny.wav")) {
            inEncounter = true;
            side = -1;
            facing = 1;
            current = {++encounter, Place::ahead, stamped->ms, 0};
        } else if (!inEncounter) {
            continue;
        } else if (side < 0 && text.starts_with("rand ")) {
            const auto draw = platform::trace_lines::Rand::parse(text);
            if (!draw) return {};
            side = draw->value % 3;
            current.place = placeNow();
        } else if (text == "key 224") {
            afterPrefix = true;
            continue;
        } else if (afterPrefix && text == "key 77") {
            current.toMs = stamped->ms;
            stretches.push_back(current);
            facing = (facing + 1) % 4;
            current = {encounter, placeNow(), stamped->ms, 0};
        } else if (text == "stopAllSounds szornymotor") {
            current.toMs = stamped->ms;
            stretches.push_back(current);
            inEncounter = false;
        }
        afterPrefix = false;
    }
    return stretches;
}

// ---- A render read back -----------------------------------------------------------

struct Render {
    std::vector<float> samples;  // interleaved stereo
    long frames = 0;
    int rate = 0;
};

Render renderOf(const std::filesystem::path& file) {
    SF_INFO info;
    std::vector<float> samples = e2e::floatsOf(file, info);
    if (samples.empty() || info.channels != 2) return {};
    return {std::move(samples), static_cast<long>(info.frames), info.samplerate};
}

// The level of one channel of `mix` less `rest` over a stretch of milliseconds, in dBFS.
double levelDb(const Render& mix, const Render& rest, int channel, double fromMs, double toMs) {
    const long from = std::max(0L, std::lround(fromMs * mix.rate / 1000));
    const long to = std::min(mix.frames, std::lround(toMs * mix.rate / 1000));
    double sum = 1e-20;
    for (long f = from; f < to; ++f) {
        const std::size_t i = static_cast<std::size_t>(f) * 2 + static_cast<std::size_t>(channel);
        const double monster = double(mix.samples[i]) - rest.samples[i];
        sum += monster * monster;
    }
    return 10 * std::log10(sum / double(std::max(1L, to - from)));
}

// Where a balance (right less left, dB) puts a sound: a side plainly in one
// ear, ahead and behind in both alike.
bool heardAt(Place place, double balanceDb) {
    switch (place) {
    case Place::right: return balanceDb >= 2.0;
    case Place::left: return balanceDb <= -2.0;
    default: return std::fabs(balanceDb) <= 1.0;
    }
}

class SameGameTest : public WineProgramTest {
protected:
    // A game on `how`'s system: the first monsters fought by the terminal
    // player, then out through the pause menu; the trace is kept in `to`.
    void record(const Launch& how, TerminalPlayer::Plan plan, const std::filesystem::path& to) {
        ProgramRun run(how);
        ASSERT_TRUE(enterGame(run));
        TerminalPlayer player(run, plan);
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(leaveThroughThePauseMenu(run));
        const std::optional<int> status = run.awaitExit();
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << run.report();
        std::filesystem::copy_file(run.traceFile(), to);
    }

    struct Result {
        int status = -1;
        std::string screen;  // as the terminal shows it
    };
    // Runs to its end a program that needs no keys (a replay).
    static Result finish(const Launch& how) {
        ProgramRun run(how);
        const std::optional<int> status = run.awaitExit(Millis(60000));
        Result result;
        result.screen = shownAsOneLine(run.settledScreen());
        if (status && WIFEXITED(*status)) result.status = WEXITSTATUS(*status);
        return result;
    }

    static ::testing::AssertionResult replayedWithNoDifference(const Result& result) {
        if (result.status == 0 && result.screen.find("no difference") != std::string::npos)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "status " << result.status << ": "
                                             << ProgramRun::printable(result.screen);
    }

    static std::vector<std::string> replayFast(const std::filesystem::path& trace) {
        return {"--replay", trace.string(), "--fast"};
    }

    test_support::ScratchFolder scratch;
    const std::filesystem::path& dir = scratch.path();
};

TEST_F(SameGameTest, ATraceOfEitherSystemReplaysOnTheOtherWithNoDifference) {
    const std::filesystem::path linux = dir / "linux.trace", windows = dir / "windows.trace";
    ASSERT_NO_FATAL_FAILURE(record(onLinux(), {.kills = 1}, linux));
    ASSERT_NO_FATAL_FAILURE(record(underWine(), {.kills = 1}, windows));

    EXPECT_TRUE(replayedWithNoDifference(finish(underWine(replayFast(linux))))) << "Linux's game under Wine";
    EXPECT_TRUE(replayedWithNoDifference(finish(onLinux(replayFast(windows))))) << "Wine's game on Linux";
}

TEST_F(SameGameTest, RendersOfOneFightPutTheMonsterWhereTheTraceSaysOnBothSystems) {
    const std::filesystem::path fight = dir / "harc-ő.trace";  // read by its UTF-8 name, as the mix is written
    // Each place is heard alone for a while before the key that changes it.
    ASSERT_NO_FATAL_FAILURE(
        record(onLinux(), {.kills = 3, .beforeEachShot = Millis(400), .beforeEachTurn = Millis(400)}, fight));
    const std::vector<Stretch> stretches = monsterStretches(e2e::linesOf(fight));
    ASSERT_GE(stretches.size(), 3u) << "three encounters at least";

    // The monster's growl silent: a render on these less one on the real ones is the monster alone.
    const std::filesystem::path silent = e2e::recordingsWithSilent(dir / "silent-monster", "szorny.wav");
    ASSERT_FALSE(silent.empty());
    struct System {
        const char* name;
        Launch real, quiet;
    };
    const std::vector<std::string> render = {"--replay", fight.string(), "--render", ""};
    auto renderTo = [&](const std::string& name) {
        std::vector<std::string> arguments = render;
        arguments.back() = (dir / name).string();
        return arguments;
    };
    System systems[] = {{"Linux", onLinux(renderTo("linux.wav")), onLinux(renderTo("linux-quiet.wav"))},
                        // ő is in no Western ANSI code page: the mix is written by its UTF-8 name
                        {"Wine", underWine(renderTo("wine-ő.wav")), underWine(renderTo("wine-ő-quiet.wav"))}};
    Render mixes[2], rests[2];
    for (int s = 0; s < 2; ++s) {
        systems[s].quiet.sourceDir = silent;
        for (Launch* how : {&systems[s].real, &systems[s].quiet}) {
            const Result result = finish(*how);
            ASSERT_EQ(result.status, 0) << systems[s].name << ": " << ProgramRun::printable(result.screen);
        }
        mixes[s] = renderOf(systems[s].real.arguments.back());
        rests[s] = renderOf(systems[s].quiet.arguments.back());
        ASSERT_GT(mixes[s].frames, 0) << systems[s].name;
        ASSERT_EQ(mixes[s].frames, rests[s].frames) << systems[s].name;
    }
    EXPECT_EQ(mixes[0].frames, mixes[1].frames) << "both as long as the game";

    // A stretch's edges are left out: a turn is heard from the tick after its
    // key, and the render comes 1 ms after the trace's time.
    std::size_t measured = 0;
    for (const Stretch& stretch : stretches) {
        const double from = double(stretch.fromMs) + 60, to = double(stretch.toMs) - 20;
        if (to - from < 200) continue;
        ++measured;
        for (int s = 0; s < 2; ++s) {
            const double left = levelDb(mixes[s], rests[s], 0, from, to);
            const double right = levelDb(mixes[s], rests[s], 1, from, to);
            EXPECT_TRUE(std::max(left, right) > -50 && heardAt(stretch.place, right - left))
                << systems[s].name << ": encounter " << stretch.encounter << ", " << stretch.fromMs << "-"
                << stretch.toMs << " ms, " << nameOf(stretch.place) << ": left " << left << " dB, right " << right
                << " dB";
        }
    }
    EXPECT_GE(measured, 3u) << "each encounter's places were heard long enough to tell";
}

}  // namespace
}  // namespace wine
