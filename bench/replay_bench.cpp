// The replay of a whole winning game (121 monsters shot, 624 points) from its
// trace, on the virtual clock as `vaksotet --replay FILE --fast` runs it,
// beside the length of that game: its own waits on the 64 Hz grid, which is
// what it lasts at the console when every key comes at once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

#include "game/game.h"
#include "platform/clock.h"
#include "platform/journal/journal_file.h"
#include "platform/journal/journal_platform.h"
#include "support/game_script.h"
#include "support/number_clips.h"
#include "support/players.h"
#include "support/scripted_platform.h"

namespace {

// Passes every call on and adds up the game's sleeps on the grid.
class GridWaits final : public platform::Platform {
public:
    explicit GridWaits(platform::Platform& inner) : inner_(inner) {}
    std::int64_t nanos() const { return now_; }

    std::unique_ptr<platform::SoundEngine> createSoundEngine(std::string_view name) override {
        return inner_.createSoundEngine(name);
    }
    void playSound(const std::string& file, platform::Wait wait) override { inner_.playSound(file, wait); }
    bool kbhit() override { return inner_.kbhit(); }
    int getch() override { return inner_.getch(); }
    std::optional<std::string> readWord() override { return inner_.readWord(); }
    void write(std::string_view text) override { inner_.write(text); }
    void sleep(int ms) override {
        now_ = std::max(now_, platform::sleepDeadline(now_, ms));
        inner_.sleep(ms);
    }
    std::time_t time() override { return inner_.time(); }
    void srand(unsigned seed) override { inner_.srand(seed); }
    int rand() override { return inner_.rand(); }

private:
    platform::Platform& inner_;
    std::int64_t now_ = 0;
};

void BM_ReplayOfAWholeWinningGame(benchmark::State& state) {
    scripted::NumberClipsDirectory clips;
    std::string trace;
    {
        scripted::ScriptedPlatform machine;
        scripted::Player player(machine, scripted::PlayerPlan().games({121}));
        scripted::runProgram(machine);
        machine.recordEnd();
        trace = machine.traceText();
    }
    double playedSeconds = 0;
    bool replayed = true;
    for (auto _ : state) {
        platform::JournalRead read = platform::parseJournal(trace);
        platform::JournalPlatform journal(std::get<platform::Journal>(std::move(read)), nullptr, {});
        GridWaits waits(journal);
        try {
            game::Game(waits).run(journal.argumentCount());
        } catch (const platform::ReplayStopped&) {
        }
        journal.finish();
        replayed = replayed && journal.outcome().kind == platform::ReplayOutcome::Kind::replayed;
        playedSeconds = static_cast<double>(waits.nanos()) / 1e9;
    }
    if (!replayed) state.SkipWithError("the trace did not replay");
    state.counters["played_s"] = playedSeconds;
    state.counters["trace_lines"] = static_cast<double>(std::count(trace.begin(), trace.end(), '\n'));
}
BENCHMARK(BM_ReplayOfAWholeWinningGame)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
