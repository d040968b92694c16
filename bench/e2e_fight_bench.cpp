// Keys in a fight, through the real terminal path: the built program runs in a
// pseudo-terminal, walks into an encounter, turns away from every side the
// monster can be on, and then a key comes every 60-120 ms: Space twice (a
// shot, or an empty gun's click: a play2D either way, and no hit), Right and
// Left (the monster's sound moves: setPosition). bench/run runs it on the
// Linux program and on the Windows program under Wine (VAKSOTET_BENCH_PROGRAM
// names a launcher), so the two are measured alike.
//
// Figures per key, as e2e_keypress_bench's:
//   in the program: from the trace's line for the key read to the line of its
//     answer (written after play2D or setPosition returned), in whole ms;
//   through the terminal: from typing the bytes until the trace shows the
//     answer's line (pty, the console, the game's tick, the trace's write and
//     an inotify wake-up here).
#include <benchmark/benchmark.h>

#include <random>
#include <string_view>
#include <vector>

#include "../tests/e2e/program_run.h"
#include "e2e_trace_watch.h"
#include "e2e_walk.h"

namespace {

using namespace e2e;

const int kRounds = quickRun() ? 3 : 60;  // four keys each: an encounter of 37.5 s holds 60 well
const Millis kStartPatience{60000};       // a Windows program's first start under Wine makes its prefix's services

struct KeyToAnswer {
    std::string_view bytes;
    std::string_view keyLine;  // the trace's line for the key's last code
    std::string_view answer;   // the line the game writes once it has answered
};
constexpr KeyToAnswer kShot{" ", "key 32", "play2D effektmotor hangok/"};
constexpr KeyToAnswer kRight{keys::rightCsi, "key 77", "setPosition "};
constexpr KeyToAnswer kLeft{"\x1b[D", "key 75", "setPosition "};

struct Figures {
    std::vector<double> throughTerminal, inProgram;
    void report(benchmark::State& state, const std::string& what) const {
        state.counters[what + "_terminal_p50_ms"] = percentile(throughTerminal, 0.50);
        state.counters[what + "_terminal_p99_ms"] = percentile(throughTerminal, 0.99);
        state.counters[what + "_terminal_max_ms"] = percentile(throughTerminal, 1.0);
        state.counters[what + "_program_p50_ms"] = percentile(inProgram, 0.50);
        state.counters[what + "_program_p99_ms"] = percentile(inProgram, 0.99);
        state.counters[what + "_program_max_ms"] = percentile(inProgram, 1.0);
    }
};

// Types the key and waits for its answer; false when none came.
bool press(ProgramRun& run, TraceWatch& watch, const KeyToAnswer& key, Figures& figures) {
    const auto typed = Clock::now();
    run.type(key.bytes);
    auto read = watch.await(run.trace(), key.keyLine, kPatience);
    auto answered = read ? watch.await(run.trace(), key.answer, kPatience) : std::nullopt;
    const auto seen = Clock::now();
    if (!answered) return false;
    figures.throughTerminal.push_back(std::chrono::duration<double, std::milli>(seen - typed).count());
    figures.inProgram.push_back(static_cast<double>(answered->ms - read->ms));
    return true;
}

void BM_FightKeysToAnswer(benchmark::State& state) {
    for (auto _ : state) {
        ProgramRun run(Launch{programUnderTest(), VAKSOTET_SOURCE_DIR, skipJingle()});
        if (!run.await("play2D zenemotor hangok/menu/ujjatek.wav", kStartPatience)) {
            state.SkipWithError(("the menu never came:\n" + run.report()).c_str());
            return;
        }
        if (!enterGame(run) || !walkToMonster(run)) {
            state.SkipWithError(("no monster came:\n" + run.report()).c_str());
            return;
        }
        TraceWatch watch(run.traceFile());
        const std::size_t stopsBefore = run.trace().count("stopAllSounds szornymotor");
        // Facing 1 -> 2 -> 3: no side is there, so no shot hits and the encounter lasts.
        Figures turns, shots;
        if (!press(run, watch, kRight, turns) || !press(run, watch, kRight, turns)) {
            state.SkipWithError(("the turns went unanswered:\n" + run.report()).c_str());
            return;
        }
        turns = {};
        std::mt19937 random(13);
        std::uniform_int_distribution<int> pause(60, 120);
        for (int round = 0; round < kRounds; ++round) {
            for (const KeyToAnswer* key : {&kShot, &kShot, &kRight, &kLeft}) {
                std::this_thread::sleep_for(Millis(pause(random)));
                if (!press(run, watch, *key, key == &kShot ? shots : turns)) {
                    state.SkipWithError(("a key went unanswered:\n" + run.report()).c_str());
                    return;
                }
            }
        }
        if (run.trace().count("stopAllSounds szornymotor") != stopsBefore) {
            state.SkipWithError("the encounter ended among the keys");
            return;
        }
        state.counters["shots"] = static_cast<double>(shots.inProgram.size());
        state.counters["turns"] = static_cast<double>(turns.inProgram.size());
        shots.report(state, "shot");
        turns.report(state, "turn");
    }
}
BENCHMARK(BM_FightKeysToAnswer)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
