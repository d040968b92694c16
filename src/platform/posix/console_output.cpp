#include "platform/os/console_output.h"

#include "platform/posix/descriptor.h"

namespace platform::os {

void writeText(ConsoleHandle output, std::string_view text) {
    // A failure means the screen is gone: the game goes on by ear.
    (void)posix::writeAll(static_cast<int>(output), text);
}

}  // namespace platform::os
