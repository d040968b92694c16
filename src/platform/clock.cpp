/*
 * Counts nanoseconds from a start taken while the program loads, and puts every sleep deadline on
 * the kTickNanos grid. sleepDeadline floors the moment of asking to its tick and rounds the end up
 * to a tick. TickSchedule counts from a carried deadline after a sleep cut short, and
 * sleepOnSchedule joins the two with a Waiting, then records whether the sleep was cut short or
 * ran full. ClockWaiting sleeps to absolute monotonic times and never reports a key.
 */
#include "platform/clock.h"

#include "platform/os/clock.h"

namespace platform {
namespace {

std::int64_t programStart() {
    static const std::int64_t start = os::monotonicNanos();
    return start;
}

// Taken while the program loads, so "since start" counts from the start.
[[maybe_unused]] const std::int64_t startTakenAtLoad = programStart();

std::int64_t floorToTick(std::int64_t nanos) {
    std::int64_t ticks = nanos / kTickNanos;
    // Division truncates toward zero: -1 gives 0 ticks and a remainder of -1, so one tick is taken
    // off, giving -15,625,000.
    if (nanos % kTickNanos < 0) --ticks;  // round toward minus infinity
    return ticks * kTickNanos;
}

std::int64_t ceilToTick(std::int64_t nanos) {
    std::int64_t floor = floorToTick(nanos);
    return floor == nanos ? nanos : floor + kTickNanos;
}

}  // namespace

std::int64_t nanosSinceStart() { return os::monotonicNanos() - programStart(); }

long long millisSinceStart() { return nanosSinceStart() / kNanosPerMilli; }

std::int64_t sleepDeadline(std::int64_t now, int ms) {
    if (ms <= 0) return now;
    // A 1 ms sleep asked at 20 ms: its tick starts at 15,625,000, plus 1,000,000 gives 16,625,000,
    // which rounds up to 31,250,000, the next tick.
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
    // A key reported at or after the deadline counts as a full run. The sleep returns at once from
    // until, and nothing is carried.
    if (TickSchedule::wakesForKeys(ms) && waiting.untilKeyOr(deadline) && waiting.now() < deadline) {
        schedule.cutShort(deadline);
        return;
    }
    waiting.until(deadline);
    schedule.ranFull();
}

std::int64_t ClockWaiting::now() { return nanosSinceStart(); }

// Deadlines are relative to the origin, so adding the start gives an absolute monotonic time, and
// lateness never accumulates.
void ClockWaiting::until(std::int64_t deadline) { os::sleepUntil(programStart() + deadline); }

bool ClockWaiting::untilKeyOr(std::int64_t deadline) {
    until(deadline);
    return false;
}

std::time_t wallClockSeconds() { return std::time(nullptr); }

}  // namespace platform
