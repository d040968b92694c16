// UTF-8, as the game speaks it, and UTF-16, as Windows' wide calls take it.
// Only the Windows implementations of the os/ headers use this.
#pragma once

#include <string>
#include <string_view>

namespace platform::windows {

// Invalid bytes become U+FFFD: a name or a text is never cut short.
std::wstring wideOf(std::string_view utf8);
std::string utf8Of(std::wstring_view wide);

}  // namespace platform::windows
