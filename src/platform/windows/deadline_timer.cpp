#include "platform/windows/deadline_timer.h"

#include <algorithm>

#include <mmsystem.h>

#include "platform/os/clock.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform::windows {
namespace {

// A waitable timer that belongs to one thread, closed when the thread ends.
class ThreadTimer {
public:
    ThreadTimer() {
        handle_ = ::CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                           TIMER_ALL_ACCESS);
        if (handle_ != nullptr) return;
        // An older system: a plain timer, which wakes on the system's tick;
        // the tick is made 1 ms for the whole process, once.
        static const bool finer = ::timeBeginPeriod(1) == TIMERR_NOERROR;
        (void)finer;
        handle_ = ::CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    ~ThreadTimer() {
        if (handle_ != nullptr) ::CloseHandle(handle_);
    }
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;

    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

HANDLE threadTimer() {
    thread_local ThreadTimer timer;
    return timer.get();
}

// Arms the timer `nanos` from now (relative: the timer runs on the system's
// own monotonic time, not on the wall clock). False when it cannot be.
bool arm(HANDLE timer, std::int64_t nanos) {
    LARGE_INTEGER due{};
    due.QuadPart = -std::max<std::int64_t>(1, (nanos + 99) / 100);  // in 100 ns, negative: from now
    return ::SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) != 0;
}

}  // namespace

bool waitUntil(std::int64_t deadline, HANDLE other) {
    if (deadline < 0) {
        if (other == nullptr) return false;
        return ::WaitForSingleObject(other, INFINITE) == WAIT_OBJECT_0;
    }
    const HANDLE timer = threadTimer();
    for (;;) {
        const std::int64_t left = deadline - os::monotonicNanos();
        if (left <= 0) return false;
        DWORD result;
        if (timer != nullptr && arm(timer, left)) {
            const HANDLE waited[2] = {other, timer};
            result = other != nullptr ? ::WaitForMultipleObjects(2, waited, FALSE, INFINITE)
                                      : ::WaitForSingleObject(timer, INFINITE);
            if (other == nullptr && result == WAIT_OBJECT_0) result = WAIT_OBJECT_0 + 1;
        } else {
            // No timer at all: the milliseconds the wait functions count in, rounded up.
            const DWORD ms = static_cast<DWORD>(std::min<std::int64_t>((left + 999'999) / 1'000'000, 0x7fff'ffff));
            result = other != nullptr ? ::WaitForSingleObject(other, ms) : (::Sleep(ms), WAIT_TIMEOUT);
        }
        if (other != nullptr && result == WAIT_OBJECT_0) return true;
        if (result == WAIT_FAILED) {
            ::Sleep(1);  // a handle gone bad: still no busy loop
        }
        // The timer fired (maybe a hair early on the counter): the loop looks again.
    }
}

}  // namespace platform::windows
