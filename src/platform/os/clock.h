// The system's monotonic clock, and sleeping until a time on it. The game's
// clock (platform/clock.h) builds its 64 Hz grid on these two; everything
// else that measures time asks that clock, so the program has one.
#pragma once

#include <cstdint>

namespace platform::os {

// Nanoseconds on the system's monotonic clock, from an origin of its own.
std::int64_t monotonicNanos();

// Returns once monotonicNanos() has reached `deadline`. An absolute deadline,
// so a chain of sleeps never drifts; a signal does not cut the sleep short.
void sleepUntil(std::int64_t deadline);

}  // namespace platform::os
