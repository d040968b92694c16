// performance.now(), in the page's own time; sleeping returns to the browser.
#include "platform/os/clock.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/web/page.h"

namespace platform::os {
namespace {

// A long sleep wakes this often, so the music stays fed.
constexpr std::int64_t kStepNanos = 15'000'000;

}  // namespace

std::int64_t monotonicNanos() { return static_cast<std::int64_t>(emscripten_get_now() * 1e6); }

void sleepUntil(std::int64_t deadline) {
    for (std::int64_t now = monotonicNanos(); now < deadline; now = monotonicNanos())
        web::yieldFor(std::min(deadline - now, kStepNanos));
}

}  // namespace platform::os
