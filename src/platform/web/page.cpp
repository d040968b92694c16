#include "platform/web/page.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <streambuf>

#include "platform/background.h"
#include "platform/os/clock.h"

// ---- The page's side ------------------------------------------------------------------------------------
// Module.host is the page's; a missing host (a test in Node) takes nothing.

EM_JS(void, vaksotet_host_line, (const char* text), {
    var host = Module["host"];
    if (host && host.line) host.line(UTF8ToString(text));
});

EM_JS(void, vaksotet_host_trace, (const char* text), {
    var host = Module["host"];
    if (host && host.trace) host.trace(UTF8ToString(text));
});

EM_JS(void, vaksotet_host_ask_word, (const char* prompt), {
    var host = Module["host"];
    if (host && host.askWord) host.askWord(UTF8ToString(prompt));
});

EM_JS(int, vaksotet_page_hidden, (), {
    return typeof document != "undefined" && document.hidden ? 1 : 0;
});

// Returns to the browser until the page pushes a key or `ms` have passed
// (negative: until a key); the push calls Module.vaksotetWake.
EM_ASYNC_JS(void, vaksotet_wait_for_keys, (double ms), {
    await new Promise(function(resolve) {
        var timer = null;
        var done = function() {
            if (timer !== null) clearTimeout(timer);
            Module["vaksotetWake"] = null;
            resolve();
        };
        Module["vaksotetWake"] = done;
        if (ms >= 0) timer = setTimeout(done, ms);
    });
});

// ---- The program's side -------------------------------------------------------------------------------

namespace platform::web {
namespace {

// Background steps get at most this much of each wait.
constexpr std::int64_t kBackgroundBudgetNanos = 4'000'000;
// A wait returns to the program at least this often, to keep the music fed.
constexpr std::int64_t kLongestWaitNanos = 15'000'000;

std::string& lastShown() {
    static std::string line;
    return line;
}

double millisOf(std::int64_t nanos) { return std::ceil(static_cast<double>(nanos) / 1e6); }

}  // namespace

std::string& waitingKeys() {
    static std::string keys;
    return keys;
}

void waitForKeysOrTime(std::int64_t nanos) {
    const std::int64_t deadline = nanos < 0 ? -1 : os::monotonicNanos() + nanos;
    for (;;) {
        runDueBackgroundSteps(kBackgroundBudgetNanos);
        if (!waitingKeys().empty()) return;
        std::int64_t left = kLongestWaitNanos;
        if (deadline >= 0) {
            left = std::min(left, deadline - os::monotonicNanos());
            if (left <= 0) return;
        }
        vaksotet_wait_for_keys(millisOf(left));
    }
}

void yieldFor(std::int64_t nanos) {
    runDueBackgroundSteps(kBackgroundBudgetNanos);
    emscripten_sleep(static_cast<unsigned>(millisOf(std::max<std::int64_t>(nanos, 0))));
}

void showLine(std::string_view line) {
    lastShown().assign(line);
    vaksotet_host_line(lastShown().c_str());
}

const std::string& lastLine() { return lastShown(); }

void askWord(std::string_view prompt) { vaksotet_host_ask_word(std::string(prompt).c_str()); }

void traceLine(std::string_view line) { vaksotet_host_trace(std::string(line).c_str()); }

bool pageHidden() { return vaksotet_page_hidden() != 0; }

}  // namespace platform::web

// Keys the page pushes (Module.vaksotetKeys, Module.vaksotetWord: web/module.js).
extern "C" EMSCRIPTEN_KEEPALIVE void vaksotet_push_key(int code) {
    platform::web::waitingKeys().push_back(static_cast<char>(code & 0xFF));
}

namespace platform::web {
namespace {

// Hands each whole line to the page as it ends.
class TraceLineBuffer final : public std::streambuf {
protected:
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        if (c == '\n') {
            traceLine(line_);
            line_.clear();
        } else {
            line_.push_back(static_cast<char>(c));
        }
        return c;
    }

private:
    std::string line_;
};

}  // namespace

std::ostream& traceToPage() {
    static TraceLineBuffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}

}  // namespace platform::web
