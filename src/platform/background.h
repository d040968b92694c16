// Work the sound does beside the game (keeping the music fed, decoding the
// effects ahead): on a thread of its own where the system gives threads, and
// in small steps inside the game's own waits where it gives none (the
// browser, whose page has threads only when its server sends cross-origin
// isolation headers). The work is written once, as a step; this one seam
// decides where the steps run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class BackgroundTask {
public:
    // Does a little of the work: nanoseconds until it wants its next step
    // (0: at once), or nullopt when the whole work is done. Steps never
    // overlap, and none runs once the task is gone.
    using Step = std::function<std::optional<std::int64_t>()>;

    // Starts at once.
    explicit BackgroundTask(Step step);
    // Stops after the step at hand.
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // There is new work: the next step comes now, not when the last one asked.
    void wake();
    // Returns once the work is done (where there are no threads, by doing it here).
    void finish();

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Where there are no threads: runs the steps that are due, with a budget of
// about `budgetNanos` for them. Every wait of the game calls it; elsewhere it
// does nothing.
void runDueBackgroundSteps(std::int64_t budgetNanos);

}  // namespace platform
