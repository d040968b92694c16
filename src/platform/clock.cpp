#include "platform/clock.h"

#include <cerrno>
#include <time.h>

namespace platform {
namespace {

std::int64_t monotonicNanos() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t programStart() {
    static const std::int64_t start = monotonicNanos();
    return start;
}

// Taken while the program loads, so "since start" counts from the start.
[[maybe_unused]] const std::int64_t startTakenAtLoad = programStart();

std::int64_t floorToTick(std::int64_t nanos) {
    std::int64_t ticks = nanos / kTickNanos;
    if (nanos % kTickNanos < 0) --ticks;  // round toward minus infinity
    return ticks * kTickNanos;
}

std::int64_t ceilToTick(std::int64_t nanos) {
    std::int64_t floor = floorToTick(nanos);
    return floor == nanos ? nanos : floor + kTickNanos;
}

}  // namespace

std::int64_t nanosSinceStart() { return monotonicNanos() - programStart(); }

long long millisSinceStart() { return nanosSinceStart() / kNanosPerMilli; }

std::int64_t sleepDeadline(std::int64_t now, int ms) {
    if (ms <= 0) return now;
    return ceilToTick(floorToTick(now) + ms * kNanosPerMilli);
}

std::int64_t TickSchedule::deadline(std::int64_t now, int ms) const {
    if (ms <= 0) return now;
    const std::int64_t from = carried_ && *carried_ > now ? *carried_ : now;
    return sleepDeadline(from, ms);
}

void sleepOnSchedule(int ms, TickSchedule& schedule, Waiting& waiting) {
    if (ms <= 0) return;
    const std::int64_t deadline = schedule.deadline(waiting.now(), ms);
    if (TickSchedule::wakesForKeys(ms) && waiting.untilKeyOr(deadline) && waiting.now() < deadline) {
        schedule.cutShort(deadline);
        return;
    }
    waiting.until(deadline);
    schedule.ranFull();
}

std::int64_t ClockWaiting::now() { return nanosSinceStart(); }

void ClockWaiting::until(std::int64_t deadline) {
    const std::int64_t absolute = programStart() + deadline;
    timespec when{};
    when.tv_sec = static_cast<time_t>(absolute / 1'000'000'000);
    when.tv_nsec = static_cast<long>(absolute % 1'000'000'000);
    // A signal (a resize, a continue after Ctrl+Z) interrupts; the deadline stays.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
}

bool ClockWaiting::untilKeyOr(std::int64_t deadline) {
    until(deadline);
    return false;
}

std::time_t wallClockSeconds() { return std::time(nullptr); }

}  // namespace platform
