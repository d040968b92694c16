// Each task on a thread of its own.
#include "platform/background.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

// Shared by the owner and the thread. The thread holds a raw pointer, which stays valid because
// the destructor joins the thread before state_ is released.
struct BackgroundTask::State {
    Step step;
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    bool woken = false;
    bool done = false;
    std::thread thread;  // last: it starts once everything above is ready

    void run() {
        std::unique_lock lock(mutex);
        while (!stop) {
            // The step runs unlocked, so wake() and the destructor never wait for it.
            lock.unlock();
            const std::optional<std::int64_t> next = step();
            lock.lock();
            if (!next) break;
            // Returns at the step's deadline, or earlier on stop or wake. A wake that came during
            // the step ends the wait at once, because the predicate is checked before waiting.
            changed.wait_for(lock, std::chrono::nanoseconds(*next), [&] { return stop || woken; });
            woken = false;
        }
        // finish() waits on this flag.
        done = true;
        changed.notify_all();
    }
};

BackgroundTask::BackgroundTask(Step step) : state_(std::make_shared<State>()) {
    state_->step = std::move(step);
    state_->thread = std::thread([state = state_.get()] { state->run(); });
}

BackgroundTask::~BackgroundTask() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stop = true;
    }
    state_->changed.notify_all();
    state_->thread.join();
}

void BackgroundTask::wake() {
    {
        std::lock_guard lock(state_->mutex);
        state_->woken = true;
    }
    state_->changed.notify_all();
}

void BackgroundTask::finish() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->done; });
}

// Steps run on their own threads here, so a wait has none to run.
void runDueBackgroundSteps(std::int64_t) {}

}  // namespace platform
