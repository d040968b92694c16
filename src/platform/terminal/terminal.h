// The console: keys read one by one without echo, the code word read with
// echo, and text written straight to the screen.
//
// A console on the input is put into raw mode, and its settings come back on
// every way out (os/raw_mode.h). Input from a pipe or a file is read the same
// way, without raw mode. What is portable is here: the keys decoded from the
// bytes, a CR and an LF paired, the short wait that settles a lone Esc, the
// code word taken from what was typed ahead; the system's part is in os/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/console.h"
#include "platform/os/console_input.h"
#include "platform/os/raw_mode.h"
#include "platform/terminal/key_decoder.h"

namespace platform {

class Terminal {
public:
    // How long an Esc waits for the rest of a sequence before it counts as the Esc key.
    static constexpr int kEscWaitMs = 50;

    // Only one Terminal at a time may hold a terminal in raw mode.
    explicit Terminal(os::ConsoleHandle input = os::standardInput(),
                      os::ConsoleHandle output = os::standardOutput());
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // True when the input is a terminal that this object put into raw mode.
    bool isRaw() const { return rawMode_.active(); }

    // A key code is waiting. Never blocks. Once the input has ended and every
    // code read has been taken, it throws InputClosed, as getch does: a game
    // that polls for keys would otherwise wait for one it can never get.
    bool kbhit();
    // Waits until a key code is waiting (true) or `deadline` (nanoseconds
    // since start) has passed (false); false at once after the end of input.
    bool awaitKey(std::int64_t deadline);
    // The next key code, 0..255, waiting for one. At the end of input it
    // throws InputClosed, again at once on every later call.
    int getch();
    // One word, as a stream's `>> word` reads it: leading white space is
    // skipped and the word ends at white space. On a terminal it is typed
    // with echo and line editing. Whatever came before the call counts as
    // typed at it, its Enter (CR or LF) included. Words left on its line
    // serve later calls. nullopt at the end of input.
    std::optional<std::string> readWord();
    // Drops every key code waiting now, typed or decoded (keys pressed while
    // the game could not be heard).
    void dropWaitingKeys();
    // The whole text, at once, byte for byte (UTF-8 as it is).
    void write(std::string_view text);

private:
    // A CR and an LF that come within this time of each other are one Enter.
    static constexpr int kPairWaitMs = 20;
    // More than a burst of keys needs; a longer input is read on as it is used.
    static constexpr std::size_t kBurstLimit = 1 << 16;

    void pump(int waitMs);
    bool readMore(int waitMs);
    void decodeUnread();
    bool inputEnded() const { return closed_ && unread_.empty() && !decoder_.waitingForMore() && !decoder_.hasCode(); }
    os::InputRead readInput(int waitMs);
    std::optional<std::string> readLine();

    os::ConsoleHandle input_;
    os::ConsoleHandle output_;
    os::RawMode rawMode_;
    bool codesDecoded_;               // the console gives key codes, not bytes to decode
    bool closed_ = false;             // the input has ended (or broken) for good
    KeyDecoder decoder_;
    std::string unread_;              // bytes read but not yet decoded; readWord takes from here first
    std::string lineRest_;            // what followed the last word on its line
    std::int64_t lastArrival_ = 0;    // when bytes last came, nanoseconds since start
};

}  // namespace platform
