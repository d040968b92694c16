#include "platform/os/console_window.h"

#include <windows.h>

namespace platform::os {
namespace {

bool isConsole(DWORD which) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

// Wine's console in a Unix terminal is that terminal, which stays when the
// program ends; its window is never shown. A console Wine shows in a window
// of its own closes as Windows' does.
bool isWineTerminal() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr || ::GetProcAddress(ntdll, "wine_get_version") == nullptr) return false;
    const HWND window = ::GetConsoleWindow();
    return window == nullptr || !::IsWindowVisible(window);
}

bool isModifier(WORD key) {
    switch (key) {
        case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LWIN: case VK_RWIN:
        case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool windowClosesWithProgram() {
    if (!isConsole(STD_INPUT_HANDLE) || !isConsole(STD_OUTPUT_HANDLE) || !isConsole(STD_ERROR_HANDLE)) return false;
    // Started from cmd or PowerShell, the shell is on the list too (and Windows
    // Terminal's shell); from Explorer or the Start menu, only the program.
    DWORD processes[2];
    if (::GetConsoleProcessList(processes, 2) != 1) return false;
    return !isWineTerminal();
}

void awaitKeyPress() {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    // Keys typed before the line was there do not close it unread.
    ::FlushConsoleInputBuffer(input);
    for (;;) {
        INPUT_RECORD event;
        DWORD count = 0;
        if (!::ReadConsoleInputW(input, &event, 1, &count) || count == 0) return;
        if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown &&
            !isModifier(event.Event.KeyEvent.wVirtualKeyCode))
            return;
    }
}

}  // namespace platform::os
