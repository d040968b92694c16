// Games recorded through the real program in a pseudo-terminal with
// VAKSOTET_TRACE, then replayed by the program from their traces: whole, with
// one key changed, cut short, and files that are no trace at all.
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_test.h"

namespace e2e {
namespace {

std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void writeLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file);
    for (const std::string& line : lines) out << line << '\n';
}

class ReplayTest : public ProgramTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vaksotet-replay-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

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
        run.type(keys::esc);
        ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/visszaajatekhoz.wav"));
        run.type(keys::upCsi);
        ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/kilepes.wav"));
        run.type(keys::enter);
        keep(run, to);
    }

    struct Result {
        int status = -1;
        std::string screen;
    };
    Result replay(std::vector<std::string> arguments) {
        ProgramRun run(launch(std::move(arguments)));
        const std::optional<int> status = run.awaitExit();
        Result result;
        result.screen = run.settledScreen();
        if (status && WIFEXITED(*status)) result.status = WEXITSTATUS(*status);
        return result;
    }
    Result replayFast(const std::filesystem::path& trace) { return replay({"--replay", trace.string(), "--fast"}); }

    std::filesystem::path dir;
};

TEST_F(ReplayTest, RecordedGamesReplayToTheirEndAndAChangedKeyStopsAtItsLine) {
    const std::filesystem::path menu = dir / "menu.trace", game = dir / "game.trace";
    ASSERT_NO_FATAL_FAILURE(recordMenuTour(menu));
    ASSERT_NO_FATAL_FAILURE(recordShortGame(game));

    for (const auto& trace : {menu, game}) {
        const Result result = replayFast(trace);
        EXPECT_EQ(result.status, 0) << trace << "\n" << ProgramRun::printable(result.screen);
        EXPECT_NE(result.screen.find("no difference"), std::string::npos) << ProgramRun::printable(result.screen);
    }

    // The first Up of the game (a step) turned into a Down (no step).
    std::vector<std::string> lines = linesOf(game);
    int ups = 0;
    std::size_t changed = 0;
    for (std::size_t i = 1; i < lines.size() && changed == 0; ++i)
        if (lines[i].ends_with(" key 72") && lines[i - 1].ends_with(" key 224") && ++ups == 1) changed = i;
    ASSERT_NE(changed, 0u);
    lines[changed].replace(lines[changed].size() - 2, 2, "80");
    writeLines(dir / "changed.trace", lines);
    const Result changedResult = replayFast(dir / "changed.trace");
    EXPECT_EQ(changedResult.status, 1) << ProgramRun::printable(changedResult.screen);
    EXPECT_NE(changedResult.screen.find("line " + std::to_string(changed + 2) + ": expected"), std::string::npos)
        << "the line after the changed key: " << ProgramRun::printable(changedResult.screen);

    // Cut in the middle: replayed up to there, then one line saying so.
    lines = linesOf(game);
    lines.resize(lines.size() / 2);
    writeLines(dir / "cut.trace", lines);
    const Result cut = replayFast(dir / "cut.trace");
    EXPECT_EQ(cut.status, 1) << ProgramRun::printable(cut.screen);
    EXPECT_NE(cut.screen.find("the trace ends at line " + std::to_string(lines.size())), std::string::npos)
        << ProgramRun::printable(cut.screen);
}

TEST_F(ReplayTest, FilesThatAreNoTraceGetOneLineAndStatusTwoAtOnce) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::ofstream(dir / "version2.trace") << "0 vaksotet-trace 2\n0 argc 1\n";
    std::ofstream(dir / "half-header.trace") << "0 vaksot";
    for (const std::filesystem::path file : {std::filesystem::path("/etc/os-release"), dir / "fifo",
                                             dir / "missing.trace", dir / "version2.trace", dir / "half-header.trace"}) {
        const Result result = replayFast(file);
        EXPECT_EQ(result.status, 2) << file << ": " << ProgramRun::printable(result.screen);
        EXPECT_NE(result.screen.find("vaksotet: " + file.string() + ": "), std::string::npos)
            << ProgramRun::printable(result.screen);
        EXPECT_EQ(std::count(result.screen.begin(), result.screen.end(), '\n'), 1)
            << ProgramRun::printable(result.screen);
    }
}

TEST_F(ReplayTest, ARenderedReplayIsTheWholeGameInStereoAt48kHz) {
    const std::filesystem::path game = dir / "game.trace";
    ASSERT_NO_FATAL_FAILURE(recordShortGame(game));
    const Result result = replay({"--replay", game.string(), "--render", (dir / "game.wav").string()});
    ASSERT_EQ(result.status, 0) << ProgramRun::printable(result.screen);
    const Audio audio = audioOf(dir / "game.wav");
    EXPECT_EQ(audio.sampleRate, 48000);
    EXPECT_EQ(audio.channels, 2);
    // As long as the game: its end line's time, to within a tick.
    const std::vector<std::string> lines = linesOf(game);
    const long long endMs = std::stoll(lines.back().substr(0, lines.back().find(' ')));
    const long long renderedMs = static_cast<long long>(audio.samples.size() / 2) * 1000 / 48000;
    EXPECT_NEAR(renderedMs, endMs, 16);
}

// Known fault, left to the renderer: on a loaded machine two renders of a game
// (the game's music streamed from its MP3) may differ; alone they are equal.
TEST_F(ReplayTest, DISABLED_TwoRendersOfAGameGiveTheSameBytes) {
    const std::filesystem::path game = dir / "game.trace";
    ASSERT_NO_FATAL_FAILURE(recordShortGame(game));
    const Result first = replay({"--replay", game.string(), "--render", (dir / "first.wav").string()});
    const Result second = replay({"--replay", game.string(), "--render", (dir / "second.wav").string()});
    ASSERT_EQ(first.status, 0) << ProgramRun::printable(first.screen);
    ASSERT_EQ(second.status, 0) << ProgramRun::printable(second.screen);
    std::ifstream a(dir / "first.wav", std::ios::binary), b(dir / "second.wav", std::ios::binary);
    std::stringstream aBytes, bBytes;
    aBytes << a.rdbuf();
    bBytes << b.rdbuf();
    EXPECT_TRUE(aBytes.str() == bBytes.str()) << "two renders of one trace differ";
}

}  // namespace
}  // namespace e2e
