// The codes a key press on a Windows console gives, as the game reads them:
// the same codes the key decoder makes of what a terminal sends for that key
// (terminal/key_decoder.h). Pure: the console's key event comes in as plain
// numbers, so the translation is tested on every system.
#pragma once

#include <string>

namespace platform {

struct ConsoleKey {
    unsigned virtualKey = 0;  // the console's virtual-key code (VK_UP, 'A', VK_NUMPAD7, ...)
    char32_t character = 0;   // what the key typed; 0 for none (an arrow, Shift alone)
    unsigned repeat = 1;      // the console's count of a held key's repeats
};

// One code a byte, in order, for each repeat; empty for a key the game does
// not know (Shift, F11, ...). The two-code keys: 224 and the scan code for the
// arrows, Home, End, Page Up/Down, Insert and Delete (the keypad's too, with
// Num Lock off), 0 and the scan code for F1..F10. Enter is 13, Esc 27; a
// character comes as its UTF-8 bytes without the bytes 0 and 224, as a
// terminal's would.
std::string consoleKeyCodes(const ConsoleKey& key);

}  // namespace platform
