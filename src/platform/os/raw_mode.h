// Raw mode: keys come one by one as they are typed, without echo and without
// waiting for Enter; Ctrl+C still interrupts. The console's own settings come
// back on every way out: the end of the RawMode, exit, the end of input, the
// signals that end the program (Ctrl+C, SIGTERM, SIGHUP, SIGQUIT, a broken
// pipe that is not ignored, the crash signals: restored, then the signal goes
// on to its usual action). Ctrl+Z gives the shell its settings back and the
// game takes raw mode again when it continues in the foreground; a stopped
// game that is killed ends at once, leaving the shell's console as it is.
#pragma once

#include "platform/os/console.h"

namespace platform::os {

class RawMode {
public:
    // Puts `input` into raw mode when it is a console; input from a pipe or a
    // file is left as it is. Only one RawMode at a time may hold a console:
    // another throws std::logic_error and changes nothing.
    explicit RawMode(ConsoleHandle input);
    // Gives the console its settings back.
    ~RawMode();
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

    // True when the input is a console that this object put into raw mode.
    bool active() const { return active_; }
    // For the code word: the console echoes and edits a line while `on`;
    // raw keys again when off. Only while active().
    void editLines(bool on);

private:
    bool active_ = false;
};

}  // namespace platform::os
