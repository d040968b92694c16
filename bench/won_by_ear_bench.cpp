// Won by ear: whole games played by the ear player, which hears only the mix
// (OpenAL Soft's loopback device, on the game's virtual clock) and reads only
// the screen, over several seeds with HRTF off and on; beside them the same
// seeds played by the tests' scripted player, which listens through the
// virtual machine's record of what is sounding.
//
// Figures: monsters killed / met by ear (HRTF off, on), the good endings, the
// reaction from a growl's onset to the first right key (median, worst), and
// the scripted player's killed / met on the same seeds.
// A quick run (VAKSOTET_BENCH_QUICK) plays the first minute of one seed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ear/ear_game.h"
#include "ear/ear_player.h"

namespace {

bool quickRun() { return std::getenv("VAKSOTET_BENCH_QUICK") != nullptr; }

constexpr std::time_t kFirstSeed = 1'700'000'000;
constexpr std::time_t kSeedStep = 7'919;  // seconds apart: unrelated draws

void BM_WonByEar(benchmark::State& state) {
    const int seeds = quickRun() ? 1 : 10;
    const ear::Memory memory("hangok");
    for (auto _ : state) {
        int killed[2] = {0, 0}, met[2] = {0, 0}, good[2] = {0, 0};
        int traceKilled = 0, traceMet = 0, traceGood = 0;
        std::vector<long long> reactions;
        bool played = true;
        for (int s = 0; s < seeds; ++s) {
            ear::Table table;
            table.seed = kFirstSeed + s * kSeedStep;
            if (quickRun()) table.giveUpAfterMs = 60'000;
            for (int hrtf = 0; hrtf < 2; ++hrtf) {
                table.hrtf = hrtf ? platform::HrtfMode::on : platform::HrtfMode::off;
                ear::EarPlayer player(memory);
                const ear::Account account = ear::playWith(player, table);
                played = played && account.error.empty();
                std::fprintf(stderr, "seed %d: %s\n", s, ear::describe(account).c_str());
                killed[hrtf] += account.killed;
                met[hrtf] += account.met;
                good[hrtf] += account.goodEnding;
                reactions.insert(reactions.end(), account.reactionsMs.begin(), account.reactionsMs.end());
            }
            const ear::Account byTrace = ear::playByTrace(table);
            traceKilled += byTrace.killed;
            traceMet += byTrace.met;
            traceGood += byTrace.goodEnding;
        }
        if (!played) state.SkipWithError("the mix could not be rendered");
        std::sort(reactions.begin(), reactions.end());
        state.counters["seeds"] = seeds;
        state.counters["ear_off_killed"] = killed[0];
        state.counters["ear_off_met"] = met[0];
        state.counters["ear_off_good_endings"] = good[0];
        state.counters["ear_on_killed"] = killed[1];
        state.counters["ear_on_met"] = met[1];
        state.counters["ear_on_good_endings"] = good[1];
        state.counters["trace_killed"] = traceKilled;
        state.counters["trace_met"] = traceMet;
        state.counters["trace_good_endings"] = traceGood;
        state.counters["reaction_median_ms"] = reactions.empty() ? -1.0 : double(reactions[reactions.size() / 2]);
        state.counters["reaction_worst_ms"] = reactions.empty() ? -1.0 : double(reactions.back());
    }
}
BENCHMARK(BM_WonByEar)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
