// The browser's trace spells its numbers through printf and strtof (its C++
// library has no floating-point to_chars): they must come out as to_chars
// writes them here, or a trace from the page would not replay on the desktop.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/decimal.h"

namespace platform {
namespace {

std::string toChars(float value) {
    char buffer[48];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

TEST(DecimalTest, PrintfSpellsEveryFloatAsToCharsDoes) {
    // The game's positions (a circle of radius 2, its sines and cosines), and
    // where fixed and scientific spellings meet or tie in length.
    const float cases[] = {1.0f, -1.0f, 0.5f, 2.0f, -2.0f, 1.25f, 0.1f, 0.7071068f, -1.4142135f,
                           1.2246469e-16f, -8.742278e-8f, 1e-4f, 1e-3f, 0.001234f, 100000.0f, 1e5f,
                           123456.0f, 1e6f, 1.5e7f, 3.4028235e38f, 1.1754944e-38f, 1e-45f, 16777216.0f,
                           0.3f, 2.0f / 3.0f, 1024.5f};
    for (const float value : cases) EXPECT_EQ(shortestTextByPrintf(value), toChars(value)) << toChars(value);
    // A sweep over many magnitudes and digits.
    for (int exponent = -12; exponent <= 12; ++exponent)
        for (const float mantissa : {1.0f, 1.5f, 3.14159f, 9.99f, 7.0f / 3.0f}) {
            const float value = mantissa * std::pow(10.0f, static_cast<float>(exponent));
            EXPECT_EQ(shortestTextByPrintf(value), toChars(value));
            EXPECT_EQ(shortestTextByPrintf(-value), toChars(-value));
        }
}

TEST(DecimalTest, StrtofReadsWhatFromCharsReadsAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    const Case cases[] = {
        {"0", 0.0f}, {"-2", -2.0f}, {"0.5", 0.5f}, {"1e-07", 1e-7f}, {"-8.742278e-08", -8.742278e-8f},
        {"+1", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"0x10", std::nullopt},
        {"", std::nullopt}, {"-", std::nullopt},
        {"1e", std::nullopt}, {"1..2", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseFloatByStrtof(c.text), c.value) << '"' << c.text << '"';
        EXPECT_EQ(parseFloat(c.text), c.value) << '"' << c.text << '"';
    }
    // from_chars reads "inf" and "nan", which no place in the game is (the
    // trace refuses them after reading); strtof's way refuses them at once.
    for (const char* text : {"inf", "-inf", "nan"}) EXPECT_EQ(parseFloatByStrtof(text), std::nullopt) << text;
}

TEST(DecimalTest, FixedNumbersTakeNoExponent) {
    EXPECT_EQ(parseFixedByStrtod("-6.5"), -6.5);
    EXPECT_EQ(parseFixed("-6.5"), -6.5);
    EXPECT_EQ(parseFixedByStrtod("1e1"), std::nullopt);
    EXPECT_EQ(parseFixed("1e1"), std::nullopt);
    EXPECT_EQ(parseFixedByStrtod("3."), 3.0);
}

}  // namespace
}  // namespace platform
