/*
 * Adds the process's kernel and user CPU time from GetProcessTimes, in seconds; a failed call
 * gives 0.
 */
#include "../cpu_seconds.h"

#include <windows.h>

namespace bench {

double processCpuSeconds() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
    // FILETIME counts 100 ns intervals.
    auto seconds = [](const FILETIME& t) {
        // Joins the two 32-bit halves into one count, then divides it into seconds.
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

}  // namespace bench
