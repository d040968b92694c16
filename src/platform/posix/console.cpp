/*
 * The standard streams are named by their fixed POSIX descriptors, 0, 1 and 2.
 */
#include "platform/os/console.h"

#include <unistd.h>

namespace platform::os {

ConsoleHandle standardInput() { return STDIN_FILENO; }
ConsoleHandle standardOutput() { return STDOUT_FILENO; }
ConsoleHandle standardError() { return STDERR_FILENO; }

}  // namespace platform::os
