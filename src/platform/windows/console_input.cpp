#include "platform/os/console_input.h"

#include <algorithm>
#include <utility>

#include <windows.h>

#include "platform/os/clock.h"
#include "platform/terminal/console_keys.h"
#include "platform/windows/deadline_timer.h"
#include "platform/windows/text.h"

namespace platform::os {
namespace {

HANDLE handleOf(ConsoleHandle input) { return reinterpret_cast<HANDLE>(input); }
bool isValid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

bool consoleMode(HANDLE handle, DWORD& mode) { return ::GetConsoleMode(handle, &mode) != 0; }

// ---- Key events as the codes the game reads ---------------------------------

wchar_t pendingHighSurrogate = 0;  // the first half of a character whose second half is still to come

// The codes of one key press (terminal/console_keys.h), once per repeat the
// console counted; nothing for a release or any other event. A character
// beyond U+FFFF comes as two presses, one half each.
void appendCodes(const INPUT_RECORD& event, std::string& into) {
    if (event.EventType != KEY_EVENT || !event.Event.KeyEvent.bKeyDown) return;
    const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
    const wchar_t unit = key.uChar.UnicodeChar;
    char32_t character = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        pendingHighSurrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (pendingHighSurrogate == 0) return;
        character = 0x10000 + ((static_cast<char32_t>(pendingHighSurrogate) - 0xD800) << 10) + (unit - 0xDC00);
    }
    pendingHighSurrogate = 0;
    into += consoleKeyCodes(ConsoleKey{key.wVirtualKeyCode, character, key.wRepeatCount});
}

bool givesCodes(const INPUT_RECORD& event) {
    std::string codes;
    const wchar_t pending = pendingHighSurrogate;
    appendCodes(event, codes);
    pendingHighSurrogate = pending;  // only a look
    return !codes.empty() || (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown &&
                              event.Event.KeyEvent.uChar.UnicodeChar >= 0xD800 &&
                              event.Event.KeyEvent.uChar.UnicodeChar <= 0xDFFF);
}

// Drops the events at the front of the console's queue that give no code
// (releases, focus, Shift alone); true when one that does waits behind them.
bool keyWaiting(HANDLE console) {
    for (;;) {
        INPUT_RECORD events[64];
        DWORD count = 0;
        if (!::PeekConsoleInputW(console, events, 64, &count) || count == 0) return false;
        DWORD useless = 0;
        while (useless < count && !givesCodes(events[useless])) ++useless;
        if (useless < count) {
            if (useless > 0) ::ReadConsoleInputW(console, events, useless, &count);
            return true;
        }
        if (!::ReadConsoleInputW(console, events, useless, &count)) return false;
    }
}

// ---- Waiting ------------------------------------------------------------------

std::int64_t deadlineIn(std::int64_t nanos) { return nanos < 0 ? -1 : os::monotonicNanos() + nanos; }

InputWait waitForConsole(HANDLE console, DWORD mode, std::int64_t deadline) {
    for (;;) {
        // A line being typed: the console's own events make it, so they are not dropped.
        if ((mode & ENABLE_LINE_INPUT) != 0) {
            DWORD count = 0;
            if (::GetNumberOfConsoleInputEvents(console, &count) && count > 0) return InputWait::ready;
        } else if (keyWaiting(console)) {
            return InputWait::ready;
        }
        if (!windows::waitUntil(deadline, console)) return InputWait::nothing;
    }
}

// A pipe says what waits in it; it has no handle to wait on that tells, so it
// is looked at every millisecond.
InputWait waitForPipe(HANDLE pipe, std::int64_t deadline) {
    for (;;) {
        DWORD waiting = 0;
        if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0)
            return InputWait::ready;  // bytes, or the writer has gone: the read tells the end
        const std::int64_t now = os::monotonicNanos();
        if (deadline >= 0 && now >= deadline) return InputWait::nothing;
        const std::int64_t step = now + 1'000'000;
        windows::waitUntil(deadline < 0 ? step : std::min(deadline, step), nullptr);
    }
}

// ---- Taking -------------------------------------------------------------------

// A line of the code word: the console's UTF-16 as UTF-8, its Enter as "\r\n".
InputRead takeLine(HANDLE console, std::string& into) {
    wchar_t buffer[1024];
    DWORD count = 0;
    if (!::ReadConsoleW(console, buffer, 1024, &count, nullptr))
        return ::GetLastError() == ERROR_OPERATION_ABORTED ? InputRead::nothing : InputRead::ended;
    if (count == 0) return InputRead::nothing;  // Ctrl+C cut the line short
    if (buffer[0] == 0x1A) return InputRead::ended;  // Ctrl+Z, Windows' end of input
    std::wstring wide(buffer, count);
    if (pendingHighSurrogate != 0) wide.insert(wide.begin(), std::exchange(pendingHighSurrogate, 0));
    if (wide.back() >= 0xD800 && wide.back() <= 0xDBFF) {
        pendingHighSurrogate = wide.back();
        wide.pop_back();
    }
    if (wide.empty()) return InputRead::nothing;
    into += windows::utf8Of(wide);
    return InputRead::taken;
}

InputRead takeKeys(HANDLE console, std::string& into, std::size_t limit) {
    const std::size_t before = into.size();
    DWORD waiting = 1;  // the first read waits for an event, as a read waits for a byte
    do {
        INPUT_RECORD events[128];
        DWORD count = 0;
        if (!::ReadConsoleInputW(console, events, std::min<DWORD>(waiting, 128), &count))
            return into.size() > before ? InputRead::taken : InputRead::ended;
        for (DWORD i = 0; i < count; ++i) appendCodes(events[i], into);
    } while (into.size() < limit && ::GetNumberOfConsoleInputEvents(console, &waiting) && waiting > 0);
    return into.size() > before ? InputRead::taken : InputRead::nothing;
}

// One read of bytes; `ended` at the end of a file, a pipe whose writer has gone, or a broken input.
InputRead readBytes(HANDLE input, std::string& into) {
    char buffer[4096];
    DWORD count = 0;
    if (!::ReadFile(input, buffer, sizeof buffer, &count, nullptr) || count == 0) return InputRead::ended;
    into.append(buffer, count);
    return InputRead::taken;
}

bool moreWaitingIn(HANDLE input, DWORD type) {
    if (type != FILE_TYPE_PIPE) return type == FILE_TYPE_DISK;  // a file: read on to its end or the limit
    DWORD waiting = 0;
    return ::PeekNamedPipe(input, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0;
}

}  // namespace

// A console hands over key events, decoded here; a pipe, a file or NUL bytes,
// decoded by the key decoder as on any other system.
InputForm inputForm(ConsoleHandle input) {
    DWORD mode = 0;
    return consoleMode(handleOf(input), mode) ? InputForm::keyCodes : InputForm::bytes;
}

InputWait waitForInput(ConsoleHandle input, std::int64_t nanos) {
    const HANDLE handle = handleOf(input);
    if (!isValid(handle)) return InputWait::ended;
    const std::int64_t deadline = deadlineIn(nanos);
    if (DWORD mode = 0; consoleMode(handle, mode)) return waitForConsole(handle, mode, deadline);
    switch (::GetFileType(handle)) {
    case FILE_TYPE_PIPE: return waitForPipe(handle, deadline);
    case FILE_TYPE_UNKNOWN: return ::GetLastError() == NO_ERROR ? InputWait::ready : InputWait::ended;
    default: return InputWait::ready;  // a file or a device such as NUL: a read never waits long
    }
}

InputRead takeInput(ConsoleHandle input, std::string& into, std::size_t limit) {
    const HANDLE handle = handleOf(input);
    if (!isValid(handle)) return InputRead::ended;
    if (DWORD mode = 0; consoleMode(handle, mode))
        return (mode & ENABLE_LINE_INPUT) != 0 ? takeLine(handle, into) : takeKeys(handle, into, limit);
    const DWORD type = ::GetFileType(handle);
    const InputRead result = readBytes(handle, into);
    while (result == InputRead::taken && into.size() < limit && moreWaitingIn(handle, type) &&
           readBytes(handle, into) == InputRead::taken) {
    }
    return result;
}

}  // namespace platform::os
