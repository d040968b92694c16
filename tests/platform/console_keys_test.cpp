// A Windows console's key presses give the game the same codes as the same
// keys typed into a terminal: each press is checked against what the key
// decoder makes of the terminal's bytes for that key.
#include "platform/terminal/console_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace platform {
namespace {

using namespace std::string_literals;  // "\0..."s keeps its NUL

// The console's virtual-key codes used below.
constexpr unsigned kVkReturn = 0x0D, kVkEscape = 0x1B, kVkShift = 0x10, kVkClear = 0x0C;
constexpr unsigned kVkPageUp = 0x21, kVkPageDown = 0x22, kVkEnd = 0x23, kVkHome = 0x24;
constexpr unsigned kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
constexpr unsigned kVkInsert = 0x2D, kVkDelete = 0x2E;
// kVkNumpad7 is a keypad key: its case shows a keypad digit typed with its character reaching the
// game as the plain digit, while kVkClear is the keypad's middle key, which gives nothing.
constexpr unsigned kVkNumpad7 = 0x67, kVkF1 = 0x70, kVkF6 = 0x75, kVkF10 = 0x79, kVkF11 = 0x7A;

// Feeds the bytes one at a time to a fresh KeyDecoder, then calls timeout and drains every queued
// code. With pass set, the bytes go through pass, the route for the console's own codes; otherwise
// they go through feed, which parses terminal bytes. The timeout comes before draining so that a
// byte the decoder still holds, such as the lone \x1b of the Esc case, can still be given out.
std::vector<int> decoded(const std::string& bytes, bool pass) {
    KeyDecoder decoder;
    for (char byte : bytes) {
        // The cast keeps bytes from 0x80 up, such as the UTF-8 bytes of the letter cases, from
        // turning negative where char is signed.
        if (pass) decoder.pass(static_cast<unsigned char>(byte));
        else decoder.feed(static_cast<unsigned char>(byte));
    }
    decoder.timeout();
    std::vector<int> codes;
    while (decoder.hasCode()) codes.push_back(decoder.takeCode());
    return codes;
}

// key holds, in the order the table writes it, the virtual-key code, the character typed and the
// repeat count.
struct Case {
    const char* name;
    ConsoleKey key;
    std::string terminalSends;  // a terminal's bytes for the same key
    std::vector<int> codes;     // what the game reads
};

// An empty codes list means the game gets nothing from the key even where a terminal sends bytes,
// as for Clear and F11. A repeat count of 3 yields the pair 224, 80 three times, and a count of 0
// still counts as one press. For U+0800 the leading 0xe0 of its three UTF-8 bytes is dropped,
// leaving 0xa0, 0x80.
const std::vector<Case> kCases = {
    {"Up", {kVkUp, 0, 1}, "\x1b[A", {224, 72}},
    {"Down", {kVkDown, 0, 1}, "\x1b[B", {224, 80}},
    {"Left", {kVkLeft, 0, 1}, "\x1b[D", {224, 75}},
    {"Right", {kVkRight, 0, 1}, "\x1b[C", {224, 77}},
    {"Home", {kVkHome, 0, 1}, "\x1b[H", {224, 71}},
    {"End", {kVkEnd, 0, 1}, "\x1b[F", {224, 79}},
    {"PageUp", {kVkPageUp, 0, 1}, "\x1b[5~", {224, 73}},
    {"PageDown", {kVkPageDown, 0, 1}, "\x1b[6~", {224, 81}},
    {"Insert", {kVkInsert, 0, 1}, "\x1b[2~", {224, 82}},
    {"DeleteEvenWithACharacter", {kVkDelete, 0x7f, 1}, "\x1b[3~", {224, 83}},
    {"F1", {kVkF1, 0, 1}, "\x1bOP", {0, 59}},
    {"F6", {kVkF6, 0, 1}, "\x1b[17~", {0, 64}},
    {"F10", {kVkF10, 0, 1}, "\x1b[21~", {0, 68}},
    {"EnterWithItsCarriageReturn", {kVkReturn, '\r', 1}, "\r", {13}},
    {"Esc", {kVkEscape, 0x1b, 1}, "\x1b", {27}},
    {"ALetterAsTyped", {'A', 'a', 1}, "a", {'a'}},
    {"AShiftedLetter", {'E', 'E', 1}, "E", {'E'}},
    {"ADigit", {'1', '1', 1}, "1", {'1'}},
    {"TheKeypadsDigitIsADigit", {kVkNumpad7, '7', 1}, "7", {'7'}},
    {"AHungarianLetterAsItsUtf8Bytes", {0xDB, U'ő', 1}, "\xc5\x91", {0xc5, 0x91}},
    {"ALetterBeyondTheFirstPlane", {0, U'😀', 1}, "\xf0\x9f\x98\x80", {0xf0, 0x9f, 0x98, 0x80}},
    {"TheByte224OfALetterIsLeftOut", {0, U'\u0800', 1}, "\xe0\xa0\x80", {0xa0, 0x80}},
    {"ARepeatedKeyComesAsOftenAsTheConsoleCounted", {kVkDown, 0, 3}, "\x1b[B\x1b[B\x1b[B",
     {224, 80, 224, 80, 224, 80}},
    {"NoRepeatCountIsOnePress", {'A', 'a', 0}, "a", {'a'}},
    {"ShiftAloneGivesNothing", {kVkShift, 0, 1}, "", {}},
    {"TheKeypadsMiddleWithoutNumLockGivesNothing", {kVkClear, 0, 1}, "\x1b[E", {}},
    {"F11GivesNothing", {kVkF11, 0, 1}, "\x1b[23~", {}},
    {"ControlCharactersPassThrough", {'D', 0x04, 1}, "\x04", {4}},
};

class ConsoleKeysTest : public ::testing::TestWithParam<Case> {};

TEST_P(ConsoleKeysTest, GiveWhatTheKeyDecoderMakesOfATerminalsBytes) {
    const Case& c = GetParam();
    // Both routes must give the same list, so the console's codes and a terminal's bytes meet in
    // the one decoder.
    const std::string codes = consoleKeyCodes(c.key);
    EXPECT_EQ(decoded(codes, true), c.codes) << "as the console's key codes reach the game";
    EXPECT_EQ(decoded(c.terminalSends, false), c.codes) << "as a terminal's bytes reach the game";
}

// Test names come from Case::name, so each must be unique and made only of letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Keys, ConsoleKeysTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
