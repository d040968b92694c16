#include "platform/os/clock.h"

#include <cerrno>

#include <time.h>

namespace platform::os {

std::int64_t monotonicNanos() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void sleepUntil(std::int64_t deadline) {
    timespec when{};
    when.tv_sec = static_cast<time_t>(deadline / 1'000'000'000);
    when.tv_nsec = static_cast<long>(deadline % 1'000'000'000);
    // A signal (a resize, a continue after Ctrl+Z) interrupts; the deadline stays.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
}

}  // namespace platform::os
