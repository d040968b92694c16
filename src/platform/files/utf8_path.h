// Paths as the game's text holds them: UTF-8. std::filesystem::path's own
// string() and its constructor from a std::string use the system's narrow
// encoding, which on Windows is the ANSI code page: a folder named
// "C:\Játékok\Vaksötét" would lose its letters there. These two convert
// through char8_t, UTF-8 on every system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

std::string utf8Of(const std::filesystem::path& path);
std::filesystem::path pathOfUtf8(std::string_view utf8);

}  // namespace platform
