#include "platform/sound/decoder_notes.h"

#include <mutex>
#include <string>
#include <string_view>

#include "platform/notes.h"
#include "platform/os/console.h"
#include "platform/os/console_output.h"
#include "platform/os/standard_error_capture.h"

namespace platform {
namespace {

// Standard error is one per process: the catchers share one state.
struct Catching {
    std::mutex mutex;
    int depth = 0;           // catchers alive
    bool capturing = false;  // standard error goes to memory meanwhile
};

Catching& catching() {
    static Catching state;
    return state;
}

// mpg123 starts its lines with a severity or with its source position.
bool isDecoderLine(std::string_view line) {
    return line.starts_with("Note:") || line.starts_with("Warning:") || line.starts_with("Error:") ||
           line.starts_with("[src/libmpg123");
}

void passOn(std::string_view caught) {
    while (!caught.empty()) {
        const std::size_t end = caught.find('\n');
        const std::string_view line = caught.substr(0, end);
        if (isDecoderLine(line))
            note(line);
        else
            os::writeText(os::standardError(), caught.substr(0, end == std::string_view::npos ? end : end + 1));
        if (end == std::string_view::npos) break;
        caught.remove_prefix(end + 1);
    }
}

}  // namespace

CatchDecoderNotes::CatchDecoderNotes() {
    Catching& state = catching();
    std::lock_guard lock(state.mutex);
    if (state.depth++ > 0) return;
    state.capturing = os::startCapturingStandardError();
}

CatchDecoderNotes::~CatchDecoderNotes() {
    Catching& state = catching();
    std::lock_guard lock(state.mutex);
    if (--state.depth > 0 || !state.capturing) return;
    state.capturing = false;
    passOn(os::stopCapturingStandardError());
}

}  // namespace platform
