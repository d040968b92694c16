#include "platform/os/library_log.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/notes.h"

namespace platform::os {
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

class LogTerminal final : public OpenAlLogChannel {
public:
    LogTerminal(int log, int stopRead, int stopWrite) : log_(log), stopRead_(stopRead), stopWrite_(stopWrite) {}
    // The terminal stays open: OpenAL Soft may still write a last line while
    // the process ends, and it must not find the terminal gone.
    ~LogTerminal() override {
        ::close(stopRead_);
        ::close(stopWrite_);
    }

    Read read(std::string& into, int waitMs) override {
        for (;;) {
            pollfd watched[2] = {{log_, POLLIN, 0}, {stopRead_, POLLIN, 0}};
            const int ready = ::poll(watched, stopSaid_ ? 1 : 2, waitMs);
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) return Read::quiet;
            if (ready < 0) return Read::broken;
            if (!stopSaid_ && (watched[1].revents & POLLIN) != 0) {
                stopSaid_ = true;
                return Read::stopAsked;
            }
            if ((watched[0].revents & POLLIN) == 0) {
                if (stopSaid_) continue;  // what is left is read before the end
                return Read::broken;
            }
            char chunk[4096];
            const ssize_t got = ::read(log_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return Read::broken;
            into.append(chunk, static_cast<std::size_t>(got));
            return Read::piece;
        }
    }

    void askToStop() override {
        const char stop = 's';
        while (::write(stopWrite_, &stop, 1) < 0 && errno == EINTR) {
        }
    }

    bool nothingWaiting() override {
        int waiting = 0;
        return ::ioctl(log_, FIONREAD, &waiting) == 0 && waiting == 0;
    }

private:
    int log_;        // the terminal OpenAL Soft logs into, read side
    int stopRead_;   // becomes readable when the reader is to stop
    int stopWrite_;
    bool stopSaid_ = false;  // a read has said stopAsked
};

}  // namespace

// OpenAL Soft loads alsa-lib itself; loaded here first (and kept), it is the
// same library, and its complaints come to the handler instead of stderr.
void noteAlsaComplaints() {
    void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return;  // then OpenAL Soft cannot use ALSA either
    auto setHandler = reinterpret_cast<AlsaSetErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(&noteAlsaError);
}

void discardOpenAlLog() { ::setenv("ALSOFT_LOGFILE", "/dev/null", 1); }

std::unique_ptr<OpenAlLogChannel> OpenAlLogChannel::open() {
    std::string terminal;
    const int log = openLogTerminal(terminal);
    if (log < 0) return nullptr;
    int stop[2];
    if (::pipe2(stop, O_CLOEXEC) != 0) {
        ::close(log);
        return nullptr;
    }
    ::setenv("ALSOFT_LOGFILE", terminal.c_str(), 1);
    return std::make_unique<LogTerminal>(log, stop[0], stop[1]);
}

}  // namespace platform::os
