// UTF-16 text to a console, as WriteConsoleW takes it. Only the Windows
// implementations of the os/ headers use this.
#pragma once

#include <string_view>

#include <windows.h>

namespace platform::windows {

// The whole text, in pieces an older console takes, a surrogate pair never
// split; a console that takes nothing more loses the rest.
void writeConsole(HANDLE console, std::wstring_view text);

}  // namespace platform::windows
