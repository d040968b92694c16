// The built program's cost while it waits for the player: its CPU share and
// peak memory idle in the main menu, and its CPU share while a monster
// encounter ticks on the 64 Hz clock waiting for keys (the monster's and the
// radar's 3D sounds and the game music playing on OpenAL Soft's null output).
#include <benchmark/benchmark.h>

#include "../tests/e2e/program_run.h"
#include "e2e_process_stats.h"
#include "e2e_trace_watch.h"
#include "e2e_walk.h"

namespace {

using namespace e2e;

const Millis kWindow{quickRun() ? 500 : 5000};  // an encounter at level 1 lasts 37.5 s: the window fits well inside

void BM_WaitingForKeys(benchmark::State& state) {
    for (auto _ : state) {
        ProgramRun run(Launch{programUnderTest(), VAKSOTET_SOURCE_DIR, skipJingle()});
        if (!run.await("play2D zenemotor hangok/menu/ujjatek.wav")) {
            state.SkipWithError("the menu never came");
            return;
        }
        const CpuShare menu = cpuShareOver(run.pid(), Millis(quickRun() ? 300 : 3000));
        state.counters["menu_cpu_percent"] = menu.process;
        state.counters["menu_peak_mb"] = peakMemoryMb(run.pid());

        if (!enterGame(run) || !walkToMonster(run)) {
            state.SkipWithError("no monster came");
            return;
        }
        const std::size_t stopsBefore = run.trace().count("stopAllSounds szornymotor");
        const CpuShare encounter = cpuShareOver(run.pid(), kWindow);
        if (run.trace().count("stopAllSounds szornymotor") != stopsBefore) {
            state.SkipWithError("the encounter ended inside the window");
            return;
        }
        state.counters["encounter_cpu_percent"] = encounter.process;
        state.counters["encounter_game_thread_cpu_percent"] = encounter.mainThread;
        state.counters["encounter_peak_mb"] = peakMemoryMb(run.pid());
    }
}
BENCHMARK(BM_WaitingForKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
