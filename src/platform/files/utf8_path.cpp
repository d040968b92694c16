/*
 * Converts between paths and UTF-8 text in a std::string through std::u8string, copying each byte
 * unchanged.
 */
#include "platform/files/utf8_path.h"

namespace platform {

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path pathOfUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace platform
