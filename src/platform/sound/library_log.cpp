#include "platform/sound/library_log.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/notes.h"

namespace platform {
namespace {

// alsa-lib's error handler and the call that installs it, as its manual gives them.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void noteAlsaError(const char* file, int line, const char* function, int err, const char* format,
                   ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::string text = std::string("ALSA lib ") + (file ? file : "?") + ":" + std::to_string(line) +
                       ":(" + (function ? function : "?") + ") " + message;
    if (err != 0) text += std::string(": ") + std::strerror(err < 0 ? -err : err);
    note(text);
}

// OpenAL Soft loads alsa-lib itself; loaded here first (and kept), it is the
// same library, and its complaints come to the handler instead of stderr.
void catchAlsaErrors() {
    void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return;  // then OpenAL Soft cannot use ALSA either
    auto setHandler = reinterpret_cast<AlsaSetErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(&noteAlsaError);
}

// Would opening a terminal make it this process's controlling terminal (a
// session leader without one)? OpenAL Soft opens its log without O_NOCTTY.
bool wouldTakeTerminal() {
    if (::getsid(0) != ::getpid()) return false;
    const int tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) ::close(tty);
    return tty < 0;
}

// A pseudo-terminal for the log, its reading side returned and the path of
// its writing side in `path`; -1 when there is none. A terminal, because
// OpenAL Soft 1.19 never flushes its log: glibc writes a stream on a terminal
// out line by line, but on a pipe or a file only once 4 KiB have gathered or
// the process ends, too late for the trace.
int openLogTerminal(std::string& path) {
    if (wouldTakeTerminal()) return -1;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return -1;
    const char* name = ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : nullptr;
    const int writing = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (writing < 0) {
        ::close(master);
        return -1;
    }
    // Raw: the lines come through as written, with no \r added and no echo.
    termios mode{};
    if (::tcgetattr(writing, &mode) == 0) {
        ::cfmakeraw(&mode);
        ::tcsetattr(writing, TCSANOW, &mode);
    }
    path = name;
    // The writing side stays open too, so the reading side never sees it hang up.
    return master;
}

// How long the log must stay quiet, once the game is over, before its reader stops.
constexpr int kQuietMs = 100;

std::int64_t monotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool playerWantsLibraryLog(const char* logLevel, const char* logFile) {
    return logLevel != nullptr || (logFile != nullptr && *logFile != '\0');
}

void noteLines(std::string_view text, std::string& pending, bool flush) {
    pending.append(text);
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
        if (end > start) note(std::string_view(pending).substr(start, end - start));
    pending.erase(0, start);
    if (flush && !pending.empty()) {
        note(pending);
        pending.clear();
    }
}

SoundLibraryLog::SoundLibraryLog(bool noted) {
    if (playerWantsLibraryLog(std::getenv("ALSOFT_LOGLEVEL"), std::getenv("ALSOFT_LOGFILE"))) return;
    catchAlsaErrors();
    std::string terminal;
    const int log = noted ? openLogTerminal(terminal) : -1;
    int stop[2];
    if (log >= 0 && ::pipe2(stop, O_CLOEXEC) == 0) {
        ::setenv("ALSOFT_LOGFILE", terminal.c_str(), 1);
        logRead_ = log;
        stopRead_ = stop[0];
        stopWrite_ = stop[1];
        reader_ = std::thread([this] { readLines(); });
        return;
    }
    if (log >= 0) ::close(log);
    ::setenv("ALSOFT_LOGFILE", "/dev/null", 1);
}

SoundLibraryLog::~SoundLibraryLog() {
    if (!reader_.joinable()) return;
    const char stop = 's';
    while (::write(stopWrite_, &stop, 1) < 0 && errno == EINTR) {
    }
    reader_.join();
    // The terminal stays open: OpenAL Soft may still write a last line while
    // the process ends, and it must not find the terminal gone.
    ::close(stopRead_);
    ::close(stopWrite_);
}

void SoundLibraryLog::settle() {
    if (!reader_.joinable()) return;
    // A line written to the terminal reaches its reading side a moment later,
    // so the log counts as read once nothing waits there and nothing came
    // for a while.
    constexpr int kSettleMs = 50, kMostMs = 500, kStepMs = 5;
    const std::int64_t start = monotonicMs();
    for (;;) {
        const std::int64_t now = monotonicMs();
        int waiting = 0;
        const bool empty = ::ioctl(logRead_, FIONREAD, &waiting) == 0 && waiting == 0;
        if (empty && now - start >= kSettleMs && now - lastReadMs_ >= kSettleMs) return;
        if (now - start >= kMostMs) return;
        ::poll(nullptr, 0, kStepMs);
    }
}

void SoundLibraryLog::readLines() {
    std::string pending;
    char chunk[4096];
    for (bool stopping = false;;) {
        pollfd watched[2] = {{logRead_, POLLIN, 0}, {stopRead_, POLLIN, 0}};
        // Once told to stop, what is on its way is read: a line written to the
        // terminal reaches its reading side a moment later (the kernel hands it
        // over in the background), so the reader stops only after a quiet spell.
        const int ready = ::poll(watched, stopping ? 1 : 2, stopping ? kQuietMs : -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        if (!stopping && (watched[1].revents & POLLIN) != 0) stopping = true;
        if ((watched[0].revents & POLLIN) == 0) {
            if (stopping) continue;  // read what is left before ending
            break;                   // the pipe failed
        }
        const ssize_t got = ::read(logRead_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        noteLines(std::string_view(chunk, static_cast<std::size_t>(got)), pending, false);
        lastReadMs_ = monotonicMs();
    }
    noteLines({}, pending, true);
}

}  // namespace platform
