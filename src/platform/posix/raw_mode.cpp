#include "platform/os/raw_mode.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <termios.h>
#include <unistd.h>

namespace platform::os {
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
    volatile sig_atomic_t changed = 0;  // a RawMode holds the terminal: our modes are wanted on it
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
    if (saved.changed) throw std::logic_error("another RawMode already holds a terminal in raw mode");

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

}  // namespace

RawMode::RawMode(ConsoleHandle input) : active_(enterRawMode(static_cast<int>(input))) {}

RawMode::~RawMode() {
    if (active_) leaveRawMode();
}

void RawMode::editLines(bool on) {
    if (active_) setMode(on ? kWordMode : kRawMode);
}

}  // namespace platform::os
