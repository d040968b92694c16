// Games recorded through the real program in a pseudo-terminal with
// VAKSOTET_TRACE, then replayed by the program from their traces: whole, with
// one key changed, cut short, rendered to a WAV file, and files that are no
// trace at all.
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_test.h"
#include "support/scratch_folder.h"
#include "terminal_player.h"

namespace e2e {
namespace {

void writeLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file);
    for (const std::string& line : lines) out << line << '\n';
}

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The index of the first line that is a key of the step loop's kind `code`
// (a 224 before it), or 0.
std::size_t firstArrow(const std::vector<std::string>& lines, std::string_view code) {
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].ends_with(" key " + std::string(code)) && lines[i - 1].ends_with(" key 224")) return i;
    return 0;
}

long long msOf(const std::string& line) {
    const auto stamped = platform::trace_lines::splitStamp(line);
    return stamped ? stamped->ms : -1;
}

// Returns once the wall clock has moved into its next second.
void awaitTheNextSecond() {
    const std::time_t now = std::time(nullptr);
    while (std::time(nullptr) == now) std::this_thread::sleep_for(Millis(10));
}

class ReplayTest : public ProgramTest {
protected:
    // Keeps the run's trace once the run has ended.
    void keep(ProgramRun& run, const std::filesystem::path& to) {
        const std::optional<int> status = run.awaitExit();
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << run.report();
        std::filesystem::copy_file(run.traceFile(), to);
    }

    // The menu: items named both ways round, the exit.
    void recordMenuTour(const std::filesystem::path& to) {
        ProgramRun run(launch());
        ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/ujjatek.wav"));
        for (std::string_view step : {keys::downCsi, keys::downSs3, keys::upCsi, keys::upSs3, keys::upCsi}) {
            run.type(step);
            ASSERT_TRUE(shows(run, "key"));
        }
        ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/kilepes.wav"));
        run.type(keys::enter);
        keep(run, to);
    }

    // A game: steps until the monster met is killed at once with '4', the
    // special weapon taken if it calls, then the pause menu's exit. No step
    // follows the kill: the draws repeat within a second, so the next step
    // may meet a monster that '4' (once a level) no longer kills.
    void recordShortGame(const std::filesystem::path& to) {
        ProgramRun run(launch());
        ASSERT_TRUE(enterGame(run));
        int stepsLeft = 1;
        std::size_t weaponsTaken = 0;
        for (int step = 0; step < 200 && stepsLeft > 0; ++step) {
            run.type(std::string(keys::upCsi) + "4");
            ASSERT_TRUE(shows(run, "key 52"));
            // The special weapon may call on any step: taken, so the game goes on.
            if (run.trace().count("play2D szornymotor hangok/kfegyvervesz.wav") > weaponsTaken) {
                run.type("k");
                ASSERT_TRUE(shows(run, "key 107"));
                ++weaponsTaken;
            }
            if (run.trace().count("play2D effektmotor hangok/szornyhalal.wav") > 0) --stepsLeft;
        }
        ASSERT_GE(run.trace().count("play2D effektmotor hangok/szornyhalal.wav"), 1u) << run.report();
        ASSERT_TRUE(takeTheWeaponIfItCalls(run, weaponsTaken));
        ASSERT_TRUE(leaveThroughThePauseMenu(run));
        keep(run, to);
    }

    // A fight: walks to the first monster, turns to it and shoots it dead, each
    // shot heard alone, then leaves through the pause menu.
    void recordFight(const std::filesystem::path& to) {
        ProgramRun run(launch());
        ASSERT_TRUE(enterGame(run));
        TerminalPlayer player(run, {.kills = 1, .beforeEachShot = Millis(700)});
        ASSERT_TRUE(player.play());
        run.trace().refresh();
        ASSERT_TRUE(leaveThroughThePauseMenu(run));
        keep(run, to);
    }

    // A game played to its ending by the terminal player, its result line, and
    // the main menu's exit.
    void recordWholeGame(TerminalPlayer::Plan plan, const std::string& result, const std::filesystem::path& to) {
        ProgramRun run(launch());
        ASSERT_TRUE(enterGame(run));
        TerminalPlayer player(run, plan);
        ASSERT_TRUE(player.play());
        EXPECT_EQ(player.result(), "out " + result + "\\n");
        run.type(keys::upCsi);
        ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/kilepes.wav"));
        run.type(keys::enter);
        keep(run, to);
    }

    struct Result {
        int status = -1;
        std::string screen;
    };
    Result replay(std::vector<std::string> arguments, const std::filesystem::path& recordingsIn = VAKSOTET_SOURCE_DIR) {
        Launch how = launch(std::move(arguments));
        how.sourceDir = recordingsIn;
        ProgramRun run(how);
        const std::optional<int> status = run.awaitExit();
        Result result;
        result.screen = run.settledScreen();
        if (status && WIFEXITED(*status)) result.status = WEXITSTATUS(*status);
        return result;
    }
    Result replayFast(const std::filesystem::path& trace) { return replay({"--replay", trace.string(), "--fast"}); }

    // The whole trace replays with no difference.
    void expectReplayedWhole(const std::filesystem::path& trace) {
        const Result result = replayFast(trace);
        EXPECT_EQ(result.status, 0) << trace << "\n" << ProgramRun::printable(result.screen);
        EXPECT_NE(result.screen.find("no difference"), std::string::npos) << ProgramRun::printable(result.screen);
    }

    // The step loop's first arrow `from` turned into `to`: the replay stops at
    // the line after it, the first the game does otherwise.
    void expectAChangedArrowStopsIt(const std::filesystem::path& trace, std::string_view from, std::string_view to) {
        std::vector<std::string> lines = linesOf(trace);
        const std::size_t changed = firstArrow(lines, from);
        ASSERT_NE(changed, 0u);
        lines[changed].replace(lines[changed].size() - 2, 2, to);
        writeLines(dir / "changed.trace", lines);
        const Result result = replayFast(dir / "changed.trace");
        EXPECT_EQ(result.status, 1) << ProgramRun::printable(result.screen);
        EXPECT_NE(result.screen.find("line " + std::to_string(changed + 2) + ": expected"), std::string::npos)
            << "the line after the changed key: " << ProgramRun::printable(result.screen);
    }

    test_support::ScratchFolder scratch;
    const std::filesystem::path& dir = scratch.path();
};

TEST_F(ReplayTest, RecordedGamesReplayToTheirEndAndAChangedKeyStopsAtItsLine) {
    const std::filesystem::path menu = dir / "menu.trace", game = dir / "game.trace";
    ASSERT_NO_FATAL_FAILURE(recordMenuTour(menu));
    ASSERT_NO_FATAL_FAILURE(recordShortGame(game));

    expectReplayedWhole(menu);
    expectReplayedWhole(game);
    // The first Up of the game (a step) turned into a Down (no step).
    expectAChangedArrowStopsIt(game, "72", "80");

    // Cut in the middle: replayed up to there, then one line saying so.
    std::vector<std::string> lines = linesOf(game);
    lines.resize(lines.size() / 2);
    writeLines(dir / "cut.trace", lines);
    const Result cut = replayFast(dir / "cut.trace");
    EXPECT_EQ(cut.status, 1) << ProgramRun::printable(cut.screen);
    EXPECT_NE(cut.screen.find("the trace ends at line " + std::to_string(lines.size())), std::string::npos)
        << ProgramRun::printable(cut.screen);
}

// Heard again at the speed it was played: the replay lasts as long as the game
// did, keys typed meanwhile never reach the game, and Esc or Ctrl+C ends it
// early with the terminal as it was.
TEST_F(ReplayTest, AtTheRecordedSpeedKeysStayOutAndEscOrCtrlCEndItWithTheTerminalRestored) {
    const std::filesystem::path menu = dir / "menu.trace", game = dir / "game.trace";
    ASSERT_NO_FATAL_FAILURE(recordMenuTour(menu));
    ASSERT_NO_FATAL_FAILURE(recordShortGame(game));
    auto sameModesAsAtStart = [](ProgramRun& run) { return sttyG(run.modesAtStart()) == sttyG(run.terminalModes()); };

    {
        const auto started = Clock::now();
        ProgramRun run(launch({"--replay", menu.string()}));
        std::this_thread::sleep_for(Millis(100));
        run.type(std::string(keys::downCsi) + std::string(keys::enter));  // in the game: another item, chosen
        const std::optional<int> status = run.awaitExit();
        const auto lasted = std::chrono::duration_cast<Millis>(Clock::now() - started).count();
        ASSERT_TRUE(status && WIFEXITED(*status)) << run.report();
        EXPECT_EQ(WEXITSTATUS(*status), 0) << ProgramRun::printable(run.settledScreen());
        EXPECT_NE(run.settledScreen().find("no difference"), std::string::npos)
            << ProgramRun::printable(run.settledScreen());
        EXPECT_GE(lasted, msOf(linesOf(menu).back())) << "as long as the game was played";
        EXPECT_TRUE(sameModesAsAtStart(run));
    }

    const long long gameMs = msOf(linesOf(game).back());
    for (std::string_view ending : {keys::esc, keys::ctrlC}) {
        SCOPED_TRACE(ending == keys::esc ? "Esc" : "Ctrl+C");
        const auto started = Clock::now();
        ProgramRun run(launch({"--replay", game.string()}));
        std::this_thread::sleep_for(Millis(300));
        run.type(ending);
        const std::optional<int> status = run.awaitExit();
        const auto lasted = std::chrono::duration_cast<Millis>(Clock::now() - started).count();
        ASSERT_TRUE(status.has_value()) << run.report();
        EXPECT_LT(lasted, gameMs) << "ended before the game's end";
        EXPECT_TRUE(sameModesAsAtStart(run));
        if (ending == keys::esc) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << run.report();
            EXPECT_NE(run.settledScreen().find("stopped by the player at line"), std::string::npos)
                << ProgramRun::printable(run.settledScreen());
        } else {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) << run.report();
        }
    }
}

TEST_F(ReplayTest, FilesThatAreNoTraceGetOneLineAndStatusTwoAtOnce) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::ofstream(dir / "version2.trace") << "0 vaksotet-trace 2\n0 argc 1\n";
    std::ofstream(dir / "half-header.trace") << "0 vaksot";
    for (const std::filesystem::path& file : {std::filesystem::path("/etc/os-release"), dir / "fifo",
                                             dir / "missing.trace", dir / "version2.trace", dir / "half-header.trace"}) {
        const Result result = replayFast(file);
        EXPECT_EQ(result.status, 2) << file << ": " << ProgramRun::printable(result.screen);
        EXPECT_NE(result.screen.find("vaksotet: " + file.string() + ": "), std::string::npos)
            << ProgramRun::printable(result.screen);
        EXPECT_EQ(std::count(result.screen.begin(), result.screen.end(), '\n'), 1)
            << ProgramRun::printable(result.screen);
    }
}

TEST_F(ReplayTest, AWholeWinningGamePlayedAtTheTerminalReplaysToItsEndAndADownTurnedUpStopsIt) {
    const std::filesystem::path game = dir / "won.trace";
    ASSERT_NO_FATAL_FAILURE(recordWholeGame(
        {.kills = TerminalPlayer::kWholeGame, .startsWithADown = true},
        "Gratulalok! A jateknak vege! 624 pontod lett. 3 eleted maradt. 121 szornyet oltel meg!", game));

    expectReplayedWhole(game);
    // The Down before the first step turned into an Up: a step the game never took.
    expectAChangedArrowStopsIt(game, "80", "72");
}

// Seventy monsters shot, so the last level comes, then every life lost to
// the monsters that follow: the bad ending, replayed to its end.
TEST_F(ReplayTest, AGameLostAfterSeventyKillsReplaysToItsEnd) {
    const std::filesystem::path game = dir / "lost.trace";
    ASSERT_NO_FATAL_FAILURE(recordWholeGame(
        {.kills = 70, .thenLosesEveryLife = true},
        "Sajnalom, a jateknak vege! 319 pontod lett. 0 eleted maradt. 70 szornyet oltel meg!", game));

    expectReplayedWhole(game);
}

// Renders of one fight: the whole game in stereo at 48 kHz, the same bytes on
// every run (also in another second of the wall clock), and each shot
// starting in the file where its line in the trace places it.
TEST_F(ReplayTest, ARenderedFightIsTheSameBytesEveryTimeWithEachShotWhereTheTracePlacesIt) {
    const std::filesystem::path fight = dir / "fight.trace";
    ASSERT_NO_FATAL_FAILURE(recordFight(fight));
    auto render = [&](const std::string& name, const std::filesystem::path& recordingsIn) {
        const Result result = replay({"--replay", fight.string(), "--render", (dir / name).string()}, recordingsIn);
        EXPECT_EQ(result.status, 0) << ProgramRun::printable(result.screen);
    };
    render("first.wav", VAKSOTET_SOURCE_DIR);
    awaitTheNextSecond();
    render("second.wav", VAKSOTET_SOURCE_DIR);
    const std::filesystem::path silentShots = recordingsWithSilent(dir / "silent-shots", "loves.wav");
    ASSERT_FALSE(silentShots.empty());
    render("without-shots.wav", silentShots);

    EXPECT_TRUE(bytesOf(dir / "first.wav") == bytesOf(dir / "second.wav")) << "two renders of one trace differ";

    SF_INFO info{}, silentInfo{};
    const std::vector<float> mix = floatsOf(dir / "first.wav", info);
    const std::vector<float> withoutShots = floatsOf(dir / "without-shots.wav", silentInfo);
    ASSERT_EQ(info.samplerate, 48000);
    ASSERT_EQ(info.channels, 2);
    ASSERT_EQ(mix.size(), withoutShots.size());
    const std::vector<std::string> lines = linesOf(fight);
    EXPECT_NEAR(static_cast<double>(info.frames) / 48.0, static_cast<double>(msOf(lines.back())), 16)
        << "as long as the game, to within a tick";

    // The shots alone, and where each first reaches -26 dBFS. A shot starts
    // at full strength; what else the mix less the silent shots holds is the
    // limiter's slower gain, far below that. The limiter looks 1 ms ahead, so
    // the whole mix comes 1 ms after the trace's time.
    auto loudFrom = [&](long long fromMs) -> double {
        for (std::size_t i = static_cast<std::size_t>(std::max(0LL, fromMs) * 48 * 2); i < mix.size(); ++i)
            if (std::fabs(mix[i] - withoutShots[i]) > 0.05f) return static_cast<double>(i / 2) / 48.0;
        return -1;
    };
    int shots = 0;
    for (const std::string& line : lines) {
        if (line.find(" play2D effektmotor hangok/loves.wav ") == std::string::npos) continue;
        ++shots;
        const long long ms = msOf(line);
        // The one before has ended by then: the shots were 700 ms apart.
        EXPECT_NEAR(loudFrom(ms - 100), static_cast<double>(ms) + 1.0, 1.0) << line;
    }
    EXPECT_EQ(shots, 3) << "a monster of the first level takes three hits";
}

}  // namespace
}  // namespace e2e
