#include "platform/os/console_output.h"

#include <algorithm>
#include <string>

#include <windows.h>

#include "platform/windows/text.h"

namespace platform::os {
namespace {

// A console takes UTF-16 and shows it right whatever its code page; the
// game's own text never carries escape sequences for it.
void writeToConsole(HANDLE console, std::string_view text) {
    const std::wstring wide = windows::wideOf(text);
    constexpr std::size_t kPiece = 8192;  // older consoles refuse very long writes
    for (std::size_t start = 0; start < wide.size();) {
        std::size_t length = std::min(kPiece, wide.size() - start);
        // A surrogate pair stays whole.
        if (start + length < wide.size() && length > 1 && wide[start + length - 1] >= 0xD800 &&
            wide[start + length - 1] <= 0xDBFF)
            --length;
        DWORD written = 0;
        if (!::WriteConsoleW(console, wide.data() + start, static_cast<DWORD>(length), &written, nullptr) ||
            written == 0)
            return;  // the console is gone: the game goes on by ear
        start += written;
    }
}

// A file or a pipe takes the UTF-8 bytes as they are.
void writeToFile(HANDLE file, std::string_view text) {
    while (!text.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1 << 30));
        DWORD written = 0;
        if (!::WriteFile(file, text.data(), piece, &written, nullptr) || written == 0) return;
        text.remove_prefix(written);
    }
}

}  // namespace

void writeText(ConsoleHandle output, std::string_view text) {
    const HANDLE handle = reinterpret_cast<HANDLE>(output);
    if (text.empty() || handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode))
        writeToConsole(handle, text);
    else
        writeToFile(handle, text);
}

}  // namespace platform::os
