// The CPU time the benchmark's own process has used so far, user and system
// together: each operating system counts it its own way (bench/<os>/cpu_seconds.cpp).
#pragma once

namespace bench {

double processCpuSeconds();

}  // namespace bench
