#include "platform/os/raw_mode.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include <windows.h>

#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif

namespace platform::os {
namespace {

// ---- The console's saved mode, reachable from the control handler ----------
//
// The control handler runs on a thread of its own that the system starts, so
// the mode lives here, one per process, and is given back with one call.

struct SavedConsole {
    HANDLE input = nullptr;
    DWORD original = 0;   // as the game found it: given back on every way out
    DWORD keys = 0;       // key events one by one, no echo
    DWORD line = 0;       // the code word: a line typed with echo and editing
    HANDLE output = nullptr;      // the screen, when it is a console
    DWORD originalOutput = 0;
    UINT inputCodePage = 0;       // as found; 0: not a console's
    UINT outputCodePage = 0;
    volatile LONG changed = 0;  // a RawMode holds the console
};

SavedConsole saved;

// The console as the game found it: both modes and both code pages, each
// set again only where it differs now.
void giveBack() {
    if (::InterlockedExchange(&saved.changed, 0) == 0) return;
    ::SetConsoleMode(saved.input, saved.original);
    DWORD mode = 0;
    if (saved.output != nullptr && ::GetConsoleMode(saved.output, &mode) && mode != saved.originalOutput)
        ::SetConsoleMode(saved.output, saved.originalOutput);
    if (saved.inputCodePage != 0 && ::GetConsoleCP() != saved.inputCodePage) ::SetConsoleCP(saved.inputCodePage);
    if (saved.outputCodePage != 0 && ::GetConsoleOutputCP() != saved.outputCodePage)
        ::SetConsoleOutputCP(saved.outputCodePage);
}

// Ctrl+C, Ctrl+Break, the console window closed, the user logging off, the
// system shutting down: the mode is given back, then the handler that was
// there before (the system's: the process ends) goes on. Ctrl+C and
// Ctrl+Break end the game here, with the status Windows' own handler gives:
// Wine's would end it with 0, as if the game had finished by itself.
BOOL WINAPI onControl(DWORD event) {
    giveBack();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ::ExitProcess(STATUS_CONTROL_C_EXIT);
    return FALSE;
}

// A crash: the mode is given back, then the crash goes on as it would have.
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
LONG WINAPI onCrash(EXCEPTION_POINTERS* exception) {
    giveBack();
    return previousFilter != nullptr ? previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void restoreAtExit() { giveBack(); }

// An exception nobody caught ends in std::terminate, then abort(): neither
// runs the control handler nor atexit. The console is given back, then the
// end goes on as it would have.
std::terminate_handler previousTerminate = nullptr;
[[noreturn]] void onTerminate() {
    giveBack();
    if (previousTerminate != nullptr) previousTerminate();
    std::abort();
}

// abort() itself, from anywhere (an assertion, a library): given back, then
// the signal's own action, which ends the program.
using SignalHandler = void (*)(int);
SignalHandler previousAbort = SIG_DFL;
void onAbort(int signal) {
    giveBack();
    std::signal(signal, previousAbort == SIG_ERR || previousAbort == SIG_IGN ? SIG_DFL : previousAbort);
    std::raise(signal);
}

// Keys as key events: no line to wait for, no echo, no escape sequences for
// them; Ctrl+C still ends the game (through onControl). Mouse and window
// events are not asked for: they would only wake the wait for a key. Quick
// Edit is off: a click in the window would start a selection that holds
// every write to the console, and the game with it, while the music plays
// on. (Its flag counts only beside ENABLE_EXTENDED_FLAGS; a console whose
// mode came without that flag had Insert on, as consoles start.)
DWORD keysModeOf(DWORD mode) {
    if ((mode & ENABLE_EXTENDED_FLAGS) == 0) mode |= ENABLE_EXTENDED_FLAGS | ENABLE_INSERT_MODE;
    mode &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT |
                                ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT | ENABLE_QUICK_EDIT_MODE);
    return mode | ENABLE_PROCESSED_INPUT;
}

// A line typed with the console's own echo and editing.
DWORD lineModeOf(DWORD mode) {
    return keysModeOf(mode) | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
}

// Saves the mode, arranges every restore, and only then changes it.
bool enterRawMode(HANDLE input) {
    DWORD original = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE || !::GetConsoleMode(input, &original)) return false;
    if (saved.changed) throw std::logic_error("another RawMode already holds a console in raw mode");

    static bool arranged = false;
    if (!arranged) {
        arranged = std::atexit(restoreAtExit) == 0;
        ::SetConsoleCtrlHandler(onControl, TRUE);
        previousFilter = ::SetUnhandledExceptionFilter(onCrash);
        previousTerminate = std::set_terminate(onTerminate);
        previousAbort = std::signal(SIGABRT, onAbort);
    }
    saved.input = input;
    saved.original = original;
    // A console's mode whose flags for Quick Edit and Insert came without
    // ENABLE_EXTENDED_FLAGS says nothing of them: given back as consoles
    // start, with both on.
    if ((original & ENABLE_EXTENDED_FLAGS) == 0)
        saved.original |= ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE;
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD outputMode = 0;
    saved.output = output != INVALID_HANDLE_VALUE && ::GetConsoleMode(output, &outputMode) ? output : nullptr;
    saved.originalOutput = outputMode;
    saved.inputCodePage = ::GetConsoleCP();
    saved.outputCodePage = ::GetConsoleOutputCP();
    saved.keys = keysModeOf(original);
    saved.line = lineModeOf(original);
    ::InterlockedExchange(&saved.changed, 1);
    if (!::SetConsoleMode(input, saved.keys)) {
        ::InterlockedExchange(&saved.changed, 0);
        return false;
    }
    // A look at the queue, which takes nothing from it: Wine's console takes
    // a Unix terminal (no echo, no line) only once the input is first asked
    // for, and keys typed before that would be echoed.
    INPUT_RECORD event;
    DWORD count = 0;
    ::PeekConsoleInputW(input, &event, 1, &count);
    return true;
}

}  // namespace

RawMode::RawMode(ConsoleHandle input) : active_(enterRawMode(reinterpret_cast<HANDLE>(input))) {}

RawMode::~RawMode() {
    if (active_) giveBack();
}

void RawMode::editLines(bool on) {
    if (active_ && saved.changed) ::SetConsoleMode(saved.input, on ? saved.line : saved.keys);
}

}  // namespace platform::os
