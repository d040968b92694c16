#include "platform/os/console_output.h"

#include <algorithm>

#include <windows.h>

#include "platform/windows/console_write.h"
#include "platform/windows/text.h"

namespace platform::os {
namespace {

// A console takes UTF-16 and shows it right whatever its code page; the
// game's own text never carries escape sequences for it. A console that is
// gone loses the text: the game goes on by ear.
void writeToConsole(HANDLE console, std::string_view text) { windows::writeConsole(console, windows::wideOf(text)); }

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
