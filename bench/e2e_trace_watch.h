// Waiting on the program's trace without polling it, and the percentiles the
// end-to-end benchmarks report.
#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/e2e/program_run.h"

namespace e2e {

// Wakes up as soon as the program writes its trace.
class TraceWatch {
public:
    explicit TraceWatch(const std::filesystem::path& file) : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        ::inotify_add_watch(fd_, file.c_str(), IN_MODIFY);
    }
    ~TraceWatch() { ::close(fd_); }
    TraceWatch(const TraceWatch&) = delete;
    TraceWatch& operator=(const TraceWatch&) = delete;

    std::optional<TraceLine> await(TraceReader& trace, std::string_view prefix, Millis timeout) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            if (auto line = trace.next(prefix, Millis(0))) return line;
            auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
            if (left <= 0) return std::nullopt;
            pollfd watch{fd_, POLLIN, 0};
            if (::poll(&watch, 1, static_cast<int>(std::min<long long>(left, 50))) > 0) {
                char events[4096];
                while (::read(fd_, events, sizeof events) > 0) {
                }
            }
        }
    }

private:
    int fd_;
};

// The value below which `fraction` of the values lie (nearest rank).
inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// bench/run --quick sets this: the programs run briefly, to show they work, not to measure.
inline bool quickRun() {
    const char* quick = std::getenv("VAKSOTET_BENCH_QUICK");
    return quick != nullptr && *quick != '\0' && std::string_view(quick) != "0";
}

// The program to measure: the one built beside the benchmarks, or another
// build of it named in VAKSOTET_BENCH_PROGRAM (to compare two versions).
inline std::string programUnderTest() {
    const char* other = std::getenv("VAKSOTET_BENCH_PROGRAM");
    return other != nullptr && *other != '\0' ? other : VAKSOTET_PROGRAM;
}

}  // namespace e2e
