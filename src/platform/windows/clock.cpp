#include "platform/os/clock.h"

#include <windows.h>

#include "platform/windows/deadline_timer.h"

namespace platform::os {

std::int64_t monotonicNanos() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER f{};
        ::QueryPerformanceFrequency(&f);  // never fails since Windows XP
        return static_cast<std::int64_t>(f.QuadPart);
    }();
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    const std::int64_t ticks = now.QuadPart;
    // In two parts, so that the multiplication cannot overflow.
    return ticks / frequency * 1'000'000'000 + ticks % frequency * 1'000'000'000 / frequency;
}

void sleepUntil(std::int64_t deadline) { windows::waitUntil(deadline, nullptr); }

}  // namespace platform::os
