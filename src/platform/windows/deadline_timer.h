// Waiting until a time on the monotonic clock (os/clock.h), on a waitable
// timer of the calling thread: a high-resolution one where the system has it
// (Windows 10 1803 and later), else a plain one with the system's timer
// resolution raised to 1 ms for the process (timeBeginPeriod). Only the
// Windows implementations of the os/ headers use this.
#pragma once

#include <cstdint>

#include <windows.h>

namespace platform::windows {

// Waits until `deadline` (monotonicNanos) has passed, or until `other` (a
// console's input, say; nullptr for none) is signalled first. True when
// `other` was; false when the deadline came. A negative deadline: no time
// limit (only `other` ends the wait).
bool waitUntil(std::int64_t deadline, HANDLE other);

}  // namespace platform::windows
