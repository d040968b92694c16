#include "platform/sound/decoder_notes.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/notes.h"

namespace platform {
namespace {

// Standard error is one per process: the catchers share one state.
struct Catching {
    std::mutex mutex;
    int depth = 0;      // catchers alive
    int saved = -1;     // the real standard error while catching
    int memory = -1;    // where standard error goes meanwhile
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

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Takes what was written to the memory file and empties it.
std::string takeCaught(int memory) {
    const off_t end = ::lseek(memory, 0, SEEK_CUR);  // shared with the descriptor written to
    if (end <= 0) return {};
    std::string caught(static_cast<std::size_t>(end), '\0');
    const ssize_t got = ::pread(memory, caught.data(), caught.size(), 0);
    caught.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    ::lseek(memory, 0, SEEK_SET);
    if (::ftruncate(memory, 0) != 0) caught.clear();
    return caught;
}

void passOn(std::string_view caught, int standardError) {
    while (!caught.empty()) {
        const std::size_t end = caught.find('\n');
        const std::string_view line = caught.substr(0, end);
        if (isDecoderLine(line))
            note(line);
        else
            writeAll(standardError, caught.substr(0, end == std::string_view::npos ? end : end + 1));
        if (end == std::string_view::npos) break;
        caught.remove_prefix(end + 1);
    }
}

}  // namespace

CatchDecoderNotes::CatchDecoderNotes() {
    Catching& state = catching();
    std::lock_guard lock(state.mutex);
    if (state.depth++ > 0) return;
    if (state.memory < 0) state.memory = ::memfd_create("vaksotet-decoder-notes", MFD_CLOEXEC);
    if (state.memory < 0) return;
    std::fflush(stderr);
    state.saved = ::dup(STDERR_FILENO);
    if (state.saved >= 0 && ::dup2(state.memory, STDERR_FILENO) < 0) {
        ::close(state.saved);
        state.saved = -1;
    }
}

CatchDecoderNotes::~CatchDecoderNotes() {
    Catching& state = catching();
    std::lock_guard lock(state.mutex);
    if (--state.depth > 0 || state.saved < 0) return;
    std::fflush(stderr);
    ::dup2(state.saved, STDERR_FILENO);
    ::close(state.saved);
    state.saved = -1;
    passOn(takeCaught(state.memory), STDERR_FILENO);
}

}  // namespace platform
