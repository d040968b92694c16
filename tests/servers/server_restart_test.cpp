// The game through the sound servers players run, the real program in a
// terminal of its own: the server is killed and started again, and the game
// is heard again, answers keys, and a fight loses nothing to the silence.
#include <gtest/gtest.h>

#include "e2e/program_test.h"
#include "sound_server.h"

namespace servers {
namespace {

using e2e::ProgramRun;
namespace keys = e2e::keys;

constexpr Millis kNoticed{2000};        // the loss is noticed within 0.5 s; the machine may be busy
constexpr Millis kServerAway{1000};     // as long as a restart of the user's audio service takes
constexpr double kHeardAgainWithin = 3.0;  // seconds from the server's return
// Longer than the first level's encounter, 2400 ticks of 15.625 ms (37.5 s).
constexpr Millis kLongerThanAnEncounter{40000};
constexpr Millis kParecLag{3000};

class ServerRestartTest : public e2e::ProgramTest, public ::testing::WithParamInterface<ServerKind> {
protected:
    void SetUp() override {
        for (const auto& program : programsFor(GetParam()))
            if (!onPath(program)) GTEST_SKIP() << program << " is not installed (tools/setup installs it)";
    }

    static e2e::Launch throughServer(const SoundServer& server) {
        e2e::Launch game = launch();
        game.nullSoundOutput = false;
        game.environment = server.clientEnvironment();
        return game;
    }

    // The share of the 100 ms windows of `length` from now in which the sink
    // was heard. parec hands its recording over a few seconds late and drops
    // what it holds when it is ended, so it records for longer than that.
    static double listen(const SoundServer& server, Millis length, const std::string& name) {
        Child recorder = server.record(server.dir() / name);
        std::this_thread::sleep_for(length + kParecLag);
        recorder.end(SIGTERM);
        std::vector<bool> windows = heardWindows(server.dir() / name);
        const std::size_t expected = static_cast<std::size_t>(length.count() / 100);
        if (windows.size() > expected) windows.resize(expected);
        std::size_t heard = 0;
        for (bool window : windows) heard += window ? 1 : 0;
        return double(heard) / double(expected);
    }

    // Seconds from the socket's return to the game's stream in the sink; nullopt after 8 s.
    static std::optional<double> streamBack(const SoundServer& server) {
        while (!server.hasStream()) {
            if (Clock::now() - server.socketAppeared() > Millis(8000)) return std::nullopt;
            std::this_thread::sleep_for(Millis(10));
        }
        return std::chrono::duration<double>(Clock::now() - server.socketAppeared()).count();
    }

    // Kills the server, checks the game noticed, and starts it again after a while.
    static ::testing::AssertionResult restart(SoundServer& server, ProgramRun& run, Millis away) {
        server.kill();
        if (!run.await("sound-lost", kNoticed))
            return ::testing::AssertionFailure() << "the loss was not noticed\n" << run.report();
        if (!run.awaitScreen("Elment a hang. A játék megáll, és vár, amíg visszajön. A Ctrl+C befejezi a játékot.",
                             kNoticed))
            return ::testing::AssertionFailure() << "no line says the sound is gone and the way out\n"
                                                 << run.report();
        std::this_thread::sleep_for(away);
        server.start();
        return ::testing::AssertionSuccess();
    }
};

TEST_P(ServerRestartTest, MenuMusicIsHeardAgainWithinThreeSecondsAndKeysAreAnswered) {
    SoundServer server(GetParam());
    ProgramRun run(throughServer(server));
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/zene/menuzene.mp3"));
    EXPECT_GE(listen(server, Millis(2000), "before.raw"), 0.7) << "the menu music before";

    ASSERT_TRUE(restart(server, run, kServerAway));
    const std::optional<double> back = streamBack(server);
    ASSERT_TRUE(back) << "the game's stream did not come back\n" << run.report();
    EXPECT_LE(*back, kHeardAgainWithin);
    EXPECT_GE(listen(server, Millis(2000), "after.raw"), 0.7) << "the menu music after";
    EXPECT_TRUE(shows(run, "sound-back"));
    EXPECT_TRUE(run.awaitScreen("Visszajött a hang"));

    run.type(keys::downCsi);
    ASSERT_TRUE(shows(run, "key 80"));
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/hangszoroteszt.wav"));
    EXPECT_GE(listen(server, Millis(1000), "key.raw"), 0.7) << "after the key";
    // What OpenAL Soft says of the lost server ("AL lib: (EE) ... context
    // failure") goes to the trace, never to the screen a screen reader reads.
    EXPECT_EQ(run.screen().find("AL lib"), std::string::npos) << run.report();
}

// The monster's time is the game's clock, which stands still while nothing is
// heard: the fight goes on when the sound is back, and can still be won. The
// game's trace replays to its end.
TEST_P(ServerRestartTest, AFightSurvivesASilenceLongerThanItsWindow) {
    SoundServer server(GetParam());
    ProgramRun run(throughServer(server));
    ASSERT_TRUE(enterGame(run));
    ASSERT_TRUE(walkIntoAFight(run));

    ASSERT_TRUE(restart(server, run, kLongerThanAnEncounter));
    ASSERT_TRUE(shows(run, "sound-back", Millis(5000)));
    EXPECT_GE(listen(server, Millis(1500), "growl.raw"), 0.5) << "the monster is heard again";
    EXPECT_EQ(run.trace().count("play2D effektmotor hangok/halal.wav"), 0u) << run.report();

    const std::size_t calls = run.trace().count("play2D szornymotor hangok/kfegyvervesz.wav");
    run.type("4");  // the instant kill, ready once a level
    ASSERT_TRUE(shows(run, "play2D effektmotor hangok/szornyhalal1.wav"));
    EXPECT_EQ(run.trace().count("play2D effektmotor hangok/halal.wav"), 0u) << run.report();
    ASSERT_TRUE(takeTheWeaponIfItCalls(run, calls));

    ASSERT_TRUE(leaveThroughThePauseMenu(run));
    const std::optional<int> status = run.awaitExit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << run.report();
    const auto trace = server.dir() / "fight.trace";
    std::filesystem::copy_file(run.traceFile(), trace);

    ProgramRun replay(launch({"--replay", trace.string(), "--fast"}));
    const std::optional<int> replayed = replay.awaitExit();
    ASSERT_TRUE(replayed && WIFEXITED(*replayed)) << replay.report();
    EXPECT_EQ(WEXITSTATUS(*replayed), 0) << replay.report();
    EXPECT_NE(replay.settledScreen().find("no difference"), std::string::npos) << replay.report();
}

// Ctrl+C ends the game at once while it waits for the sound, the terminal restored.
TEST_P(ServerRestartTest, CtrlCEndsTheGameWhileItWaitsForTheSound) {
    SoundServer server(GetParam());
    ProgramRun run(throughServer(server));
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/zene/menuzene.mp3"));
    server.kill();
    ASSERT_TRUE(shows(run, "sound-lost", kNoticed));
    run.type(keys::ctrlC);
    const std::optional<int> status = run.awaitExit(Millis(2000));
    ASSERT_TRUE(status) << run.report();
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) << run.report();
    EXPECT_EQ(e2e::sttyG(run.terminalModes()), e2e::sttyG(run.modesAtStart()));
}

// Scripted play whose input ends while the game waits for the sound ends as
// any end of input does, with status 0, and its trace replays to that end.
TEST_P(ServerRestartTest, TheEndOfPipedInputEndsTheGameWhileItWaitsForTheSound) {
    SoundServer server(GetParam());
    e2e::Launch game = throughServer(server);
    game.inputFromPipe = true;
    game.arguments.insert(game.arguments.begin(), "--lang=en");
    ProgramRun run(game);
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/zene/menuzene.mp3"));
    server.kill();
    ASSERT_TRUE(shows(run, "sound-lost", kNoticed));
    EXPECT_TRUE(run.awaitScreen("The sound has gone. The game stands still and waits for it. Ctrl+C ends the game."))
        << run.report();
    run.closeInput();
    const std::optional<int> status = run.awaitExit(Millis(3000));
    ASSERT_TRUE(status) << "still waiting after the end of input\n" << run.report();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << run.report();
    EXPECT_TRUE(shows(run, "end-of-input"));
    EXPECT_EQ(run.trace().count("sound-back"), 0u) << run.report();

    const auto trace = server.dir() / "ended.trace";
    std::filesystem::copy_file(run.traceFile(), trace);
    ProgramRun replay(launch({"--replay", trace.string(), "--fast"}));
    const std::optional<int> replayed = replay.awaitExit();
    ASSERT_TRUE(replayed && WIFEXITED(*replayed)) << replay.report();
    EXPECT_EQ(WEXITSTATUS(*replayed), 0) << replay.report();
    EXPECT_NE(replay.settledScreen().find("no difference"), std::string::npos) << replay.report();
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerRestartTest, ::testing::Values(ServerKind::pulseaudio, ServerKind::pipewire),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

}  // namespace
}  // namespace servers
