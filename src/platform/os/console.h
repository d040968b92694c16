// The program's console as the system names it. What the game asks of it is
// in raw_mode.h (keys as typed, and the console given back on every way
// out), console_input.h (waiting for input, taking it) and console_output.h
// (whole texts); the key and word logic above them is portable
// (terminal/terminal.h).
#pragma once

#include <cstdint>

namespace platform::os {

// One end the program reads keys from or writes text to (a console, a pipe,
// a file), on the system's own terms: a file descriptor on POSIX, a HANDLE
// on Windows.
using ConsoleHandle = std::intptr_t;

ConsoleHandle standardInput();
ConsoleHandle standardOutput();
ConsoleHandle standardError();

}  // namespace platform::os
