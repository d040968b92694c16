// Decimal numbers read and written exactly as std::from_chars and
// std::to_chars do, also where the C++ library has only their integer forms
// (emscripten 3.1.6's libc++ 14): the trace written in the browser replays on
// the desktop byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The whole text as a number: digits with an optional minus, point and (when
// `exponent`) exponent, as from_chars's general (or fixed) format takes them;
// nullopt for anything else or a number out of range.
std::optional<float> parseFloat(std::string_view text);
std::optional<double> parseFixed(std::string_view text);

// The shortest text that reads back as `value`, as to_chars(value) writes it.
std::string shortestText(float value);

// The same through printf and strtof, for a library without floating-point
// to_chars and from_chars (and for the test that holds them equal).
std::string shortestTextByPrintf(float value);
std::optional<float> parseFloatByStrtof(std::string_view text);
std::optional<double> parseFixedByStrtod(std::string_view text);

}  // namespace platform
