// Every game the scripted machine plays replays from its own trace through the
// program's journal platform, line for line; a trace changed anywhere stops the
// replay at that line.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/trace_lines.h"
#include "support/game_script.h"
#include "support/number_clips.h"
#include "support/players.h"
#include "support/scripted_platform.h"

namespace {

using namespace scripted;
using Kind = platform::ReplayOutcome::Kind;
namespace trace_lines = platform::trace_lines;

// name becomes the test's suffix; play drives one whole session on a fresh machine.
struct Session {
    const char* name;
    std::function<void(ScriptedPlatform&)> play;  // runs the program on the machine
};

// recordEnd adds the closing line a replay needs: a trace without it is reported as cut, as
// WithoutItsEndLineTheTraceIsCutShort checks.
void run(ScriptedPlatform& machine, int argc = 1) {
    runProgram(machine, argc);
    machine.recordEnd();
}

void playWith(ScriptedPlatform& machine, const PlayerPlan& plan) {
    // The player stays alive for the whole run, since it is declared before run in this scope.
    Player player(machine, plan);
    run(machine);
}

const std::vector<Session> kSessions = {
    {"MenuTour",
     [](ScriptedPlatform& m) {
         m.press({kDown, kDown, kDown, kUp, kF1, kDown, kDown, kDown, kDown, kDown});
         run(m, game::kRestartMarker);
     }},
    {"JingleAndMenuExit",
     [](ScriptedPlatform& m) {
         // These presses are due at 3000 ms and 20000 ms rather than at once, and the program runs
         // without the restart marker.
         m.pressAt(3000, {kEnter});
         m.pressAt(20000, {kUp, kEnter});
         run(m);
     }},
    {"WinningGame", [](ScriptedPlatform& m) { playWith(m, PlayerPlan().games({121})); }},
    {"LosingGame", [](ScriptedPlatform& m) { playWith(m, PlayerPlan().games({121}).shootingUntil(0).leavingTheWeapon()); }},
    {"InstantKillsAndPauseMenu",
     [](ScriptedPlatform& m) {
         // Mixes instant kills with a visit to the pause menu, so both paths reach the trace.
         playWith(m, PlayerPlan().games({3}).instantKilling({1, 2}).thenPressing({kEsc, kDown, kEnter, kEsc, kEsc}));
     }},
    {"CodeWordsAndEndOfInputAtTheCodeEntry",
     [](ScriptedPlatform& m) {
         m.press({kEnter, kEnter});
         m.randValues({5, 150});
         m.press({kDelete});
         m.type("|bonuszvit|\r");
         // A second Delete, with no word left to type, ends the input at the code entry.
         m.press({kDelete});
         run(m, game::kRestartMarker);
     }},
    {"FailingEngineAndSoundsWithoutHandles",
     [](ScriptedPlatform& m) {
         // One sound gets no handle and one engine fails to be created, so the trace records both
         // outcomes and the replay must meet them again.
         m.giveNoHandle("hangok/szorny.wav");
         m.failEngine("intromotor");
         playWith(m, PlayerPlan().games({2}));
     }},
};

class Replay : public ::testing::TestWithParam<Session> {
protected:
    // Plays the session on a new machine and returns the trace text it wrote.
    std::string record() {
        ScriptedPlatform machine;
        GetParam().play(machine);
        return machine.traceText();
    }

    NumberClipsDirectory clips;
};

TEST_P(Replay, ItsOwnTraceReplaysToTheEnd) {
    const std::string trace = record();
    const platform::ReplayOutcome outcome = replayTrace(trace);
    // A full replay ends as replayed with an empty message; the message is printed if the kind
    // differs.
    EXPECT_EQ(outcome.kind, Kind::replayed) << outcome.message;
    EXPECT_EQ(outcome.message, "");
}

// The lines after the header, the argument count and a few calls: cut there,
// the replay stops at the trace's end and says so.
TEST_P(Replay, ATraceCutShortStopsAtItsEnd) {
    const std::string trace = record();
    std::size_t cut = 0;
    // Each pass moves cut past the next newline, so after six passes cut is the length of the
    // first six lines, newlines included.
    for (int line = 0; line < 6; ++line) cut = trace.find('\n', cut) + 1;
    const platform::ReplayOutcome outcome = replayTrace(trace.substr(0, cut));
    EXPECT_EQ(outcome.kind, Kind::cut);
    EXPECT_NE(outcome.message.find("the trace ends at line 6"), std::string::npos) << outcome.message;
}

// Names each instantiation after its session, as in
// Sessions/Replay.ItsOwnTraceReplaysToTheEnd/WinningGame.
INSTANTIATE_TEST_SUITE_P(Sessions, Replay, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

// Changes one line of a recorded winning game; the replay names that line.
class ChangedTrace : public ::testing::Test {
protected:
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> found;
        // Splits on newlines; text after the last newline would be dropped, so "a\nb\n" gives
        // {"a", "b"}.
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            found.push_back(text.substr(start, end - start));
        return found;
    }
    static std::string join(const std::vector<std::string>& lines) {
        std::string text;
        // Puts a newline back after every line, so join(lines(t)) gives t back for a trace that
        // ends in a newline.
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }
    static std::string_view entryOf(const std::string& line) {
        // A line with no timestamp gives an empty entry.
        const auto stamped = trace_lines::splitStamp(line);
        return stamped ? stamped->entry : std::string_view();
    }
    // The number (from 1) of the nth line whose entry begins with `entry`.
    static std::size_t find(const std::vector<std::string>& lines, const std::string& entry, int nth = 1) {
        // Counts matches down from nth and returns the 0-based index of the match that reaches
        // zero, or lines.size() if there are fewer matches. The tests add 2 to name the line after
        // it, counted from 1.
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (entryOf(lines[i]).starts_with(entry) && --nth == 0) return i;
        return lines.size();
    }

    // Records one winning game with the same plan as the WinningGame session, for each test to
    // change.
    void SetUp() override {
        ScriptedPlatform machine;
        Player player(machine, PlayerPlan().games({121}));
        run(machine);
        trace = lines(machine.traceText());
    }

    NumberClipsDirectory clips;
    std::vector<std::string> trace;
};

TEST_F(ChangedTrace, AnUpTurnedIntoADownStopsAtTheLineAfterIt) {
    // 72 after the 224 prefix is the Up arrow; this takes the fifth one.
    const std::size_t up = find(trace, "key 72", 5);
    ASSERT_LT(up, trace.size());
    // Makes sure the 72 is an arrow and not a plain 'H', which is also 72.
    ASSERT_EQ(entryOf(trace[up - 1]), trace_lines::Key{224}.text());
    // Keeps the line's time and swaps its entry for the 80 that follows 224 for Down.
    trace[up] = trace_lines::stamped(trace_lines::splitStamp(trace[up])->ms, trace_lines::Key{80}.text());
    const platform::ReplayOutcome outcome = replayTrace(join(trace));
    EXPECT_EQ(outcome.kind, Kind::differs);
    // A Down in the step loop takes no step: the next line, the step's sound, is not made.
    const std::string expected = "line " + std::to_string(up + 2) + ": expected \"";
    EXPECT_TRUE(outcome.message.starts_with(expected)) << outcome.message << "\nwanted: " << expected;
}

// The monster's side is drawn just before the monster is placed.
TEST_F(ChangedTrace, ADifferentDrawPutsTheMonsterElsewhere) {
    std::size_t draw = 0;
    // Looks for a draw immediately followed by a placement; the monster's side is drawn there.
    while (draw + 1 < trace.size() && !(trace_lines::Rand::parse(entryOf(trace[draw])) &&
                                        trace_lines::SetPosition::parse(entryOf(trace[draw + 1]))))
        ++draw;
    ASSERT_LT(draw + 1, trace.size());
    const auto stamped = trace_lines::splitStamp(trace[draw]);
    const int value = trace_lines::Rand::parse(stamped->entry)->value;
    // Same time, but a draw one higher.
    trace[draw] = trace_lines::stamped(stamped->ms, trace_lines::Rand{value + 1}.text());
    const platform::ReplayOutcome outcome = replayTrace(join(trace));
    EXPECT_EQ(outcome.kind, Kind::differs);
    EXPECT_TRUE(outcome.message.starts_with("line " + std::to_string(draw + 2) + ": expected \"setPosition #"))
        << outcome.message;
}

// The seed comes from the clock: another time, another seed, at once.
TEST_F(ChangedTrace, AnotherTimeGivesAnotherSeed) {
    const std::size_t time = find(trace, "time ");
    ASSERT_LT(time + 1, trace.size());
    // Appending a digit changes the time read, and the seed taken from it shows on the next line.
    trace[time] += "1";
    const platform::ReplayOutcome outcome = replayTrace(join(trace));
    EXPECT_EQ(outcome.kind, Kind::differs);
    EXPECT_TRUE(outcome.message.starts_with("line " + std::to_string(time + 2) + ": expected \"srand "))
        << outcome.message;
}

TEST_F(ChangedTrace, ALineTooManyAfterTheGameIsADifference) {
    // Inserted just before the end line, with a large stamp.
    trace.insert(trace.end() - 1, "999999 out extra");
    const platform::ReplayOutcome outcome = replayTrace(join(trace));
    EXPECT_EQ(outcome.kind, Kind::differs);
    EXPECT_NE(outcome.message.find("\"out extra\""), std::string::npos) << outcome.message;
}

TEST_F(ChangedTrace, WithoutItsEndLineTheTraceIsCutShort) {
    // Drops the end line that recordEnd wrote.
    trace.pop_back();
    const platform::ReplayOutcome outcome = replayTrace(join(trace));
    EXPECT_EQ(outcome.kind, Kind::cut);
    EXPECT_NE(outcome.message.find("without its \"end\" line"), std::string::npos) << outcome.message;
}

}  // namespace
