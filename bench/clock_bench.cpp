// 640 consecutive 1 ms sleeps are 640 ticks of the 64 Hz grid: 10.0 s. Reports
// how far the real clock is off that, and how much of a core the sleeper uses.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "cpu_seconds.h"
#include "platform/clock.h"

namespace {

// bench/run --quick: a second's worth, to show it works.
const int kSleeps = std::getenv("VAKSOTET_BENCH_QUICK") != nullptr ? 64 : 640;
const double kExpectedSeconds = kSleeps * platform::kTickNanos / 1e9;  // 10.0 (1.0 quick)

void BM_SixHundredFortyOneMsSleeps(benchmark::State& state) {
    double wallSeconds = 0;
    double cpuUsed = 0;
    // The game's own sleep, on the clock alone: no key comes to wake a tick.
    platform::ClockWaiting clock;
    platform::TickSchedule schedule;
    auto tick = [&] { platform::sleepOnSchedule(1, schedule, clock); };
    for (auto _ : state) {
        tick();  // start on a grid point, as a game's tick loop does
        double cpuBefore = bench::processCpuSeconds();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSleeps; ++i) tick();
        wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuUsed = bench::processCpuSeconds() - cpuBefore;
    }
    state.counters["seconds"] = wallSeconds;
    state.counters["error_pct"] = (wallSeconds - kExpectedSeconds) / kExpectedSeconds * 100;
    state.counters["cpu_pct_of_core"] = cpuUsed / wallSeconds * 100;
}

BENCHMARK(BM_SixHundredFortyOneMsSleeps)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
