#include "platform/os/console_window.h"

namespace platform::os {

// A terminal belongs to the shell or the desktop that opened it, and stays.
bool windowClosesWithProgram() { return false; }

void awaitKeyPress() {}

}  // namespace platform::os
