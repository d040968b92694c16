/*
 * Turns one console key event into the codes the game reads. Extended keys become 224 and a PC
 * scan code, F1..F10 become 0 and 59..68, and Enter and Esc get their single codes. Any other
 * typed character becomes its UTF-8 bytes. consoleKeyCodes repeats one press's codes once for each
 * repeat the console counts.
 */
#include "platform/terminal/console_keys.h"

#include <algorithm>

#include "platform/terminal/key_decoder.h"

namespace platform {
namespace {

// The console's virtual-key codes of the keys that have a code of their own.
constexpr unsigned kVkReturn = 0x0D, kVkEscape = 0x1B;
constexpr unsigned kVkPageUp = 0x21, kVkPageDown = 0x22, kVkEnd = 0x23, kVkHome = 0x24;
constexpr unsigned kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
constexpr unsigned kVkInsert = 0x2D, kVkDelete = 0x2E;
constexpr unsigned kVkF1 = 0x70, kVkF10 = 0x79;

// The PC keyboard's scan code of a two-code key with the 224 prefix; 0 for another key.
int extendedScanCode(unsigned virtualKey) {
    switch (virtualKey) {
    case kVkUp: return 72;
    case kVkDown: return 80;
    case kVkLeft: return 75;
    case kVkRight: return 77;
    case kVkHome: return 71;
    case kVkEnd: return 79;
    case kVkPageUp: return 73;
    case kVkPageDown: return 81;
    case kVkInsert: return 82;
    case kVkDelete: return 83;
    default: return 0;
    }
}

// Standard UTF-8 takes one to four bytes, chosen by the code point's range. A value at or above
// 0x110000 falls through every branch and gives an empty string.
std::string utf8Of(char32_t c) {
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}

std::string codesOfOnePress(const ConsoleKey& key) {
    if (const int scan = extendedScanCode(key.virtualKey); scan != 0)
        return {static_cast<char>(kExtendedPrefix), static_cast<char>(scan)};
    if (key.virtualKey >= kVkF1 && key.virtualKey <= kVkF10)
        return {static_cast<char>(kFunctionPrefix), static_cast<char>(59 + (key.virtualKey - kVkF1))};
    if (key.virtualKey == kVkReturn) return {static_cast<char>(kEnter)};
    if (key.virtualKey == kVkEscape) return {static_cast<char>(kEsc)};
    // Nothing is typed here: no character (Shift alone) or a lone surrogate half, which on its own
    // is no code point to encode.
    if (key.character == 0 || (key.character >= 0xD800 && key.character <= 0xDFFF)) return {};
    std::string bytes = utf8Of(key.character);
    // A character from U+0800 to U+0FFF has 0xE0 (224) as its UTF-8 lead byte, and that byte is
    // dropped here. Left in, the game would read it as the start of a two-code key, and the key
    // decoder drops these bytes from a terminal too.
    std::erase_if(bytes, [](char byte) {
        const auto code = static_cast<unsigned char>(byte);
        return code == kFunctionPrefix || code == kExtendedPrefix;
    });
    return bytes;
}

}  // namespace

std::string consoleKeyCodes(const ConsoleKey& key) {
    const std::string once = codesOfOnePress(key);
    std::string codes;
    // A repeat count of 0 still gives one press. Up with repeat 3 gives 224, 72 three times.
    for (unsigned n = 0; n < std::max(1u, key.repeat); ++n) codes += once;
    return codes;
}

}  // namespace platform
