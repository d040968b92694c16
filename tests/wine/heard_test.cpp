// The Windows program heard through Wine: its menu music goes through
// OpenAL Soft's WASAPI output and Wine's PulseAudio driver into a private
// PulseAudio server's null sink, whose monitor is recorded.
#include <signal.h>

#include <string>
#include <thread>
#include <vector>

#include "servers/sound_server.h"
#include "wine_program_test.h"

namespace wine {
namespace {

using e2e::Millis;
using e2e::ProgramRun;
using servers::ServerKind;
using servers::SoundServer;
namespace keys = e2e::keys;

constexpr Millis kParecLag{3000};  // parec hands its recording over late, and drops what it holds when ended

class HeardThroughWineTest : public WineProgramTest {
protected:
    void SetUp() override {
        for (const auto& program : servers::programsFor(ServerKind::pulseaudio))
            if (!servers::onPath(program)) GTEST_SKIP() << program << " is not installed (tools/setup installs it)";
    }

    // Wine's PulseAudio driver finds the server as any PulseAudio client does.
    // OpenAL Soft keeps its own choice of output: WASAPI, which is Wine's.
    e2e::Launch throughServer(const SoundServer& server, std::vector<std::string> arguments = e2e::skipJingle()) const {
        e2e::Launch game = underWine(std::move(arguments));
        game.nullSoundOutput = false;
        for (const std::string& variable : server.clientEnvironment())
            if (!variable.starts_with("ALSOFT_DRIVERS=")) game.environment.push_back(variable);
        game.environment.push_back("PULSE_RUNTIME_PATH=" + (server.dir() / "run" / "pulse").string());
        return game;
    }

    // The share of the 100 ms windows of `length` from now in which the sink
    // was heard; -1 when the recording came out shorter.
    static double listen(const SoundServer& server, Millis length, const std::string& name) {
        servers::Child recorder = server.record(server.dir() / name);
        std::this_thread::sleep_for(length + kParecLag);
        recorder.end(SIGTERM);
        std::vector<bool> windows = servers::heardWindows(server.dir() / name);
        const std::size_t expected = static_cast<std::size_t>(length.count() / 100);
        if (windows.size() < expected) return -1;
        windows.resize(expected);
        std::size_t heard = 0;
        for (bool window : windows) heard += window ? 1 : 0;
        return double(heard) / double(expected);
    }
};

TEST_F(HeardThroughWineTest, TheMenuMusicReachesTheServersSinkAndStopsWithTheProgram) {
    SoundServer server(ServerKind::pulseaudio);
    EXPECT_EQ(listen(server, Millis(1000), "before.raw"), 0.0) << "the sink is silent before the game";

    ProgramRun run(throughServer(server));
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/zene/menuzene.mp3"));
    EXPECT_TRUE(server.hasStream()) << "the game's stream plays into the sink\n" << run.report();
    EXPECT_GE(listen(server, Millis(2000), "music.raw"), 0.7) << "the menu music\n" << run.report();

    run.type(keys::upCsi);
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/kilepes.wav"));
    run.type(keys::enter);
    ASSERT_TRUE(shows(run, "drop zenemotor"));
    ASSERT_TRUE(run.awaitExit()) << run.report();
    EXPECT_EQ(listen(server, Millis(1000), "after.raw"), 0.0) << "silent once the game has ended";
}

}  // namespace
}  // namespace wine
