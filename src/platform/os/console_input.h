// The console's input as the system gives it: waiting for it with a timeout,
// then taking what has come. What the bytes mean (keys, the code word) is
// the portable terminal's business (terminal/terminal.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/os/console.h"

namespace platform::os {

// What the input gives: bytes, which the key decoder turns into key codes (a
// terminal, a pipe, a file), or key codes the console decoded itself (the
// key events of a Windows console), one byte each.
enum class InputForm { bytes, keyCodes };
InputForm inputForm(ConsoleHandle input);

enum class InputWait {
    ready,    // something can be taken (maybe the end of the input)
    nothing,  // the time ran out, or a signal came first
    ended,    // there is no input to wait on at all
};
// Waits at most `nanos` (to the nanosecond: a tick's deadline lies between
// two milliseconds; negative: as long as it takes) until input can be taken.
InputWait waitForInput(ConsoleHandle input, std::int64_t nanos);

enum class InputRead {
    taken,    // something was appended
    nothing,  // a signal came first
    ended,    // the end of the input, a hung-up console, a broken input
};
// Takes what has come, appending it to `into`; waits only when nothing has
// (call it once waitForInput said ready). The rest of a burst is taken too,
// while more is there at once and `into` holds less than `limit`, so that no
// read cuts a key's sequence where the input had more.
InputRead takeInput(ConsoleHandle input, std::string& into, std::size_t limit);

}  // namespace platform::os
