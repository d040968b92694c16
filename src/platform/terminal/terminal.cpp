#include "platform/terminal/terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include <poll.h>
#include <termios.h>

#include "platform/clock.h"
#include "platform/platform.h"

namespace platform {
namespace {

// ---- The terminal's saved settings, reachable from signal handlers ----------
//
// Signal handlers can only reach globals, so the settings live here, one set
// per process. Everything a handler calls (tcsetattr, tcgetpgrp, getpgrp,
// sigaction, sigprocmask, raise) is async-signal-safe.

enum Mode : int { kRawMode = 0, kWordMode = 1 };

struct SavedTerminal {
    int fd = -1;
    termios original{};  // as the game found it: given back on every way out
    termios modes[2]{};  // kRawMode: keys; kWordMode: the code word, with echo
    volatile sig_atomic_t changed = 0;  // a Terminal holds the terminal: our modes are wanted on it
    volatile sig_atomic_t applied = 0;  // the terminal carries one of our modes now
    volatile sig_atomic_t mode = kRawMode;
};

SavedTerminal saved;

bool inBackground() {
    pid_t foreground = tcgetpgrp(saved.fd);
    return foreground != -1 && foreground != getpgrp();
}

// Restores what the game found. Unread keys are dropped, so they don't reach
// the shell. A terminal that carries the game's settings no more (given back
// at Ctrl+Z, the shell's since) is left alone; one that still carries them
// while the game is in the background is restored without the SIGTTOU that
// would stop the game on its way out.
void giveBack(int when) {
    if (!saved.applied) return;
    if (inBackground()) {
        sigset_t ttou, previous;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        sigprocmask(SIG_BLOCK, &ttou, &previous);
        tcsetattr(saved.fd, TCSANOW, &saved.original);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
    } else {
        tcsetattr(saved.fd, when, &saved.original);
    }
    saved.applied = 0;
}

// Puts our current mode (back) on the terminal. From the background this
// would stop the game, so it waits for the SIGCONT of `fg`.
void takeOver() {
    if (inBackground()) return;
    tcsetattr(saved.fd, TCSANOW, &saved.modes[saved.mode]);
    saved.applied = 1;
}

void setMode(Mode mode) {
    saved.mode = mode;
    tcsetattr(saved.fd, TCSANOW, &saved.modes[mode]);
    saved.applied = 1;
}

void restoreAtExit() {
    giveBack(TCSAFLUSH);
    saved.changed = 0;
}

// ---- Signals ----------------------------------------------------------------

// Signals whose usual action ends the program: the terminal is given back
// first, then the signal goes on to the action that was there before us.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
                                  SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kJobSignals[] = {SIGTSTP, SIGCONT};

struct sigaction previousActions[NSIG];
bool installed[NSIG];

bool isFault(int signal) {
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
}

void onEndingSignal(int signal, siginfo_t* info, void*) {
    int savedErrno = errno;
    giveBack(TCSAFLUSH);
    sigaction(signal, &previousActions[signal], nullptr);
    // A real fault returns and faults again, now into the earlier handler (the
    // default, or a sanitizer's report); a sent signal is sent again.
    bool realFault = isFault(signal) && info != nullptr && info->si_code > 0;
    if (!realFault) raise(signal);
    errno = savedErrno;
}

void onStop(int) {
    int savedErrno = errno;
    giveBack(TCSANOW);
    // Stop as the default action does, so the shell sees a stop by SIGTSTP.
    struct sigaction stopAction {};
    stopAction.sa_handler = SIG_DFL;
    struct sigaction ours {};
    sigaction(SIGTSTP, &stopAction, &ours);
    raise(SIGTSTP);  // the handler runs with SA_NODEFER, so this stops here
    sigaction(SIGTSTP, &ours, nullptr);
    errno = savedErrno;
}

void onContinue(int) {
    int savedErrno = errno;
    if (saved.changed) takeOver();
    errno = savedErrno;
}

void install(int signal, void (*handler)(int, siginfo_t*, void*), void (*simple)(int)) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NODEFER | SA_RESTART;
    if (handler != nullptr) {
        action.sa_flags |= SA_SIGINFO;
        action.sa_sigaction = handler;
    } else {
        action.sa_handler = simple;
    }
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN && !(previous.sa_flags & SA_SIGINFO))
        return;  // ignored when we started (nohup, a shell without job control): keep it so
    previousActions[signal] = previous;
    sigaction(signal, &action, nullptr);
    installed[signal] = true;
}

void installSignalHandlers() {
    for (int signal : kEndingSignals) install(signal, onEndingSignal, nullptr);
    install(SIGTSTP, nullptr, onStop);
    install(SIGCONT, nullptr, onContinue);
}

void removeSignalHandlers() {
    auto remove = [](int signal) {
        if (installed[signal]) sigaction(signal, &previousActions[signal], nullptr);
        installed[signal] = false;
    };
    for (int signal : kEndingSignals) remove(signal);
    for (int signal : kJobSignals) remove(signal);
}

// ---- Modes ------------------------------------------------------------------

// No echo, no line buffering, bytes as they are; Ctrl+C still interrupts and
// output still turns "\n" into a new line.
termios rawModeOf(termios mode) {
    mode.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    mode.c_cflag |= CS8;
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    mode.c_lflag |= ISIG;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return mode;
}

// A line typed with echo and the terminal's own line editing.
termios wordModeOf(termios mode) {
    mode.c_iflag |= ICRNL;
    mode.c_lflag |= ECHO | ECHOE | ECHOK | ICANON | ISIG;
    return mode;
}

// Saves the settings, arranges every restore, and only then changes them.
bool enterRawMode(int fd) {
    termios original{};
    if (!isatty(fd) || tcgetattr(fd, &original) != 0) return false;
    if (saved.changed) throw std::logic_error("another Terminal already holds a terminal in raw mode");

    static bool atexitRegistered = false;
    if (!atexitRegistered) atexitRegistered = std::atexit(restoreAtExit) == 0;

    saved.fd = fd;
    saved.original = original;
    saved.modes[kRawMode] = rawModeOf(original);
    saved.modes[kWordMode] = wordModeOf(original);
    saved.mode = kRawMode;
    saved.changed = 1;
    installSignalHandlers();
    takeOver();
    return true;
}

void leaveRawMode() {
    giveBack(TCSAFLUSH);
    saved.changed = 0;
    removeSignalHandlers();
}

// While it lives, the terminal echoes and edits a line (only when it was raw).
class WordModeScope {
public:
    explicit WordModeScope(bool raw) : raw_(raw) {
        if (raw_) setMode(kWordMode);
    }
    ~WordModeScope() {
        if (raw_) setMode(kRawMode);
    }
    WordModeScope(const WordModeScope&) = delete;
    WordModeScope& operator=(const WordModeScope&) = delete;

private:
    bool raw_;
};

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The first word of `text`, which keeps what follows it; nullopt when there is none.
std::optional<std::string> takeWord(std::string& text) {
    auto start = std::find_if_not(text.begin(), text.end(), isWhiteSpace);
    if (start == text.end()) {
        text.clear();
        return std::nullopt;
    }
    auto end = std::find_if(start, text.end(), isWhiteSpace);
    std::string word(start, end);
    text.erase(text.begin(), end);
    return word;
}

// The first line of `text` through its end: "\n", "\r" or "\r\n". Keys typed
// ahead in raw mode keep their Enter as "\r"; so does a script from another system.
std::optional<std::string> takeLine(std::string& text) {
    std::size_t end = text.find_first_of("\r\n");
    if (end == std::string::npos) return std::nullopt;
    std::size_t length = end + 1;
    if (text[end] == '\r' && length < text.size() && text[length] == '\n') ++length;
    std::string line = text.substr(0, length);
    text.erase(0, length);
    return line;
}

}  // namespace

Terminal::Terminal(int input, int output) : input_(input), output_(output) { raw_ = enterRawMode(input_); }

Terminal::~Terminal() {
    if (raw_) leaveRawMode();
}

bool Terminal::kbhit() {
    pump(0);
    if (decoder_.hasCode()) return true;
    if (inputEnded()) throw InputClosed();
    return false;
}

bool Terminal::awaitKey(std::int64_t deadline) {
    for (;;) {
        pump(0);
        if (decoder_.hasCode()) return true;
        const std::int64_t now = nanosSinceStart();
        if (closed_ || now >= deadline) return false;
        std::int64_t until = deadline;
        if (decoder_.waitingForMore()) until = std::min(until, lastArrival_ + kEscWaitMs * kNanosPerMilli);
        if (until <= now) continue;  // the Esc wait is over: the next pump settles it
        // To the nanosecond: a tick's deadline lies between two milliseconds.
        pollfd request{input_, POLLIN, 0};
        const timespec wait{static_cast<time_t>((until - now) / 1'000'000'000),
                            static_cast<long>((until - now) % 1'000'000'000)};
        ::ppoll(&request, 1, &wait, nullptr);
    }
}

int Terminal::getch() {
    for (;;) {
        pump(-1);
        if (decoder_.hasCode()) return decoder_.takeCode();
        if (inputEnded()) throw InputClosed();
    }
}

void Terminal::dropWaitingKeys() {
    for (;;) {
        pump(0);
        if (!decoder_.hasCode()) return;
        decoder_.takeCode();
    }
}

// Decodes what has been read, and reads more (waiting at most waitMs, -1 for
// as long as it takes) only when that gives no code yet. A started sequence
// waits no longer than the Esc wait after its last byte came: then it is settled.
void Terminal::pump(int waitMs) {
    decodeUnread();
    if (decoder_.hasCode()) return;
    if (decoder_.waitingForMore()) {
        std::int64_t left = lastArrival_ + kEscWaitMs * kNanosPerMilli - nanosSinceStart();
        if (closed_ || left <= 0) {
            // Bytes already waiting came with the sequence (a burst the game
            // took its time over): they finish it, however late they are read.
            if (!closed_ && readMore(0)) return;
            decoder_.timeout();
            return;
        }
        int leftMs = static_cast<int>((left + kNanosPerMilli - 1) / kNanosPerMilli);
        waitMs = waitMs < 0 ? leftMs : std::min(waitMs, leftMs);
    }
    if (!closed_) readMore(waitMs);
}

// Reads and decodes; true when bytes came. The end of input is remembered.
bool Terminal::readMore(int waitMs) {
    ReadResult result = readInput(waitMs);
    if (result == ReadResult::end) closed_ = true;
    decodeUnread();
    return result == ReadResult::bytes;
}

// Feeds the decoder only up to its next code, so that unread bytes stay for readWord.
void Terminal::decodeUnread() {
    std::size_t used = 0;
    while (used < unread_.size() && !decoder_.hasCode()) decoder_.feed(static_cast<unsigned char>(unread_[used++]));
    unread_.erase(0, used);
}

Terminal::ReadResult Terminal::readInput(int waitMs) {
    pollfd request{input_, POLLIN, 0};
    int ready = ::poll(&request, 1, waitMs);
    if (ready < 0) return errno == EINTR || errno == EAGAIN ? ReadResult::nothing : ReadResult::end;
    if (ready == 0) return ReadResult::nothing;
    if (request.revents & POLLNVAL) return ReadResult::end;  // no input at all

    ReadResult result = readOnce();
    // The rest of a burst is read at once, so that no read cuts it where the input had more.
    while (result == ReadResult::bytes && unread_.size() < kBurstLimit && ::poll(&request, 1, 0) > 0 &&
           (request.revents & POLLIN) != 0 && readOnce() == ReadResult::bytes) {
    }
    return result;
}

Terminal::ReadResult Terminal::readOnce() {
    char buffer[4096];
    ssize_t count = ::read(input_, buffer, sizeof buffer);
    if (count > 0) {
        std::int64_t now = nanosSinceStart();
        // Bytes after a pause did not come with the CR before them: an LF among them is a key of its own.
        if (unread_.empty() && now - lastArrival_ > kPairWaitMs * kNanosPerMilli && !decoder_.waitingForMore())
            decoder_.timeout();
        unread_.append(buffer, static_cast<std::size_t>(count));
        lastArrival_ = now;
        return ReadResult::bytes;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return ReadResult::nothing;
    return ReadResult::end;  // end of file, a hung-up terminal, a broken input
}

std::optional<std::string> Terminal::readWord() {
    for (;;) {
        if (auto word = takeWord(lineRest_)) return word;
        std::optional<std::string> line = readLine();
        if (!line) return std::nullopt;
        lineRest_ = std::move(*line);
    }
}

// The next line, through its "\n"; at the end of input what is left, or nullopt.
std::optional<std::string> Terminal::readLine() {
    WordModeScope echo(raw_);
    for (;;) {
        if (std::optional<std::string> line = takeLine(unread_)) return line;
        if (!closed_) {
            ReadResult result = readInput(-1);
            if (result != ReadResult::end) continue;
            // Ctrl+D on a terminal ends this line only; a pipe or file has ended.
            if (!raw_) closed_ = true;
        }
        if (unread_.empty()) return std::nullopt;
        return std::exchange(unread_, std::string());
    }
}

void Terminal::write(std::string_view text) {
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(output_, next, left);
        if (written > 0) {
            next += written;
            left -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd request{output_, POLLOUT, 0};
            ::poll(&request, 1, -1);
        } else {
            return;  // the screen is gone: the game goes on by ear
        }
    }
}

}  // namespace platform
