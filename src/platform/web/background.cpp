// No threads in the browser: each task's steps run inside the game's waits
// (which return to the browser between them), the due ones in turn.
#include "platform/background.h"

#include <algorithm>
#include <vector>

#include "platform/clock.h"

namespace platform {

struct BackgroundTask::State {
    Step step;
    std::int64_t due = 0;  // nanoseconds since start
    bool done = false;
};

namespace {

std::vector<BackgroundTask::State*>& tasks() {
    static std::vector<BackgroundTask::State*> all;
    return all;
}

bool runStep(BackgroundTask::State& task) {
    const std::optional<std::int64_t> next = task.step();
    if (!next) {
        task.done = true;
        std::erase(tasks(), &task);
        return false;
    }
    task.due = nanosSinceStart() + *next;
    return true;
}

}  // namespace

BackgroundTask::BackgroundTask(Step step) : state_(std::make_shared<State>()) {
    state_->step = std::move(step);
    tasks().push_back(state_.get());
}

BackgroundTask::~BackgroundTask() { std::erase(tasks(), state_.get()); }

void BackgroundTask::wake() { state_->due = 0; }

void BackgroundTask::finish() {
    while (!state_->done && runStep(*state_)) {
    }
}

void runDueBackgroundSteps(std::int64_t budgetNanos) {
    const std::int64_t end = nanosSinceStart() + budgetNanos;
    // A copy: a step may end its task, or another's.
    const std::vector<BackgroundTask::State*> now = tasks();
    for (BackgroundTask::State* task : now) {
        // Each task at least once when due; more of those that ask for it at once, within the budget.
        while (std::find(tasks().begin(), tasks().end(), task) != tasks().end() && task->due <= nanosSinceStart()) {
            if (!runStep(*task) || nanosSinceStart() >= end) break;
        }
    }
}

}  // namespace platform
