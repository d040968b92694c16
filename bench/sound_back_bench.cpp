// How soon the game is heard again after its sound server returns: the real
// program in a pseudo-terminal plays the menu music through a private
// PulseAudio or PipeWire (pipewire-pulse and WirePlumber) with a null sink;
// the server is killed (SIGKILL) and started again on the same socket a
// second later, a few times. Measured from the socket's reappearance to the
// game's stream playing into the sink again. (The servers tests check that
// it is heard: parec hands its recording over seconds late, too late to time.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "e2e/program_run.h"
#include "servers/sound_server.h"

namespace {

using servers::ServerKind;
using servers::SoundServer;

int restarts() { return std::getenv("VAKSOTET_BENCH_QUICK") != nullptr ? 1 : 5; }

std::optional<double> missed(const char* why, e2e::ProgramRun& run) {
    std::fprintf(stderr, "%s\n%s\n", why, run.report().c_str());
    return std::nullopt;
}

// Seconds from the socket's return to the game's stream playing into the
// sink again (pactl lists it: the sink mixes its samples from then on);
// nullopt when that does not happen within 8 s.
std::optional<double> oneRestart(SoundServer& server, e2e::ProgramRun& run) {
    server.kill();
    if (!run.await("sound-lost", servers::Millis(3000))) return missed("the loss was not noticed", run);
    std::this_thread::sleep_for(servers::Millis(1000));
    server.start();
    const auto deadline = server.socketAppeared() + servers::Millis(8000);
    while (!server.hasStream()) {
        if (servers::Clock::now() > deadline) return missed("no stream in 8 s", run);
        std::this_thread::sleep_for(servers::Millis(10));
    }
    const auto back = servers::Clock::now();
    if (!run.await("sound-back", servers::Millis(3000))) return missed("no sound-back", run);
    return std::chrono::duration<double>(back - server.socketAppeared()).count();
}

void soundBack(benchmark::State& state, ServerKind kind) {
    for (const auto& program : servers::programsFor(kind))
        if (!servers::onPath(program)) {
            state.SkipWithError((program + " is not installed").c_str());
            return;
        }
    std::vector<double> seconds;
    int missed = 0;
    for (auto _ : state) {
        SoundServer server(kind);
        e2e::Launch game;
        game.program = VAKSOTET_PROGRAM;
        game.sourceDir = VAKSOTET_SOURCE_DIR;
        game.arguments = e2e::skipJingle();
        game.nullSoundOutput = false;
        game.environment = server.clientEnvironment();
        e2e::ProgramRun run(game);
        if (!run.await("play2D zenemotor hangok/zene/menuzene.mp3")) {
            state.SkipWithError("the menu music never started");
            return;
        }
        std::this_thread::sleep_for(servers::Millis(500));
        for (int i = 0; i < restarts(); ++i) {
            if (auto back = oneRestart(server, run)) seconds.push_back(*back);
            else ++missed;
        }
    }
    if (seconds.empty()) {
        state.SkipWithError("the game was never heard again");
        return;
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_s"] = seconds[seconds.size() / 2];
    state.counters["max_s"] = seconds.back();
    state.counters["missed"] = missed;
}
void SoundBackThroughPulseAudio(benchmark::State& state) { soundBack(state, ServerKind::pulseaudio); }
void SoundBackThroughPipeWire(benchmark::State& state) { soundBack(state, ServerKind::pipewire); }
BENCHMARK(SoundBackThroughPulseAudio)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(SoundBackThroughPipeWire)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
