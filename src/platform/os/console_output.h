// Text to the console (or the pipe or file in its place).
#pragma once

#include <string_view>

#include "platform/os/console.h"

namespace platform::os {

// The whole text, byte for byte (UTF-8 as it is), waiting while the output
// is full. An output that takes nothing more (the screen has gone, its
// reader has left) loses the text; the game goes on by ear.
void writeText(ConsoleHandle output, std::string_view text);

}  // namespace platform::os
