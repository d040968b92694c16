#include "platform/os/console.h"

#include <windows.h>

namespace platform::os {

// Looked up at each call: a capture of standard error (SetStdHandle) moves it.
ConsoleHandle standardInput() { return reinterpret_cast<ConsoleHandle>(::GetStdHandle(STD_INPUT_HANDLE)); }
ConsoleHandle standardOutput() { return reinterpret_cast<ConsoleHandle>(::GetStdHandle(STD_OUTPUT_HANDLE)); }
ConsoleHandle standardError() { return reinterpret_cast<ConsoleHandle>(::GetStdHandle(STD_ERROR_HANDLE)); }

}  // namespace platform::os
