#include "platform/windows/console_write.h"

#include <algorithm>

namespace platform::windows {

void writeConsole(HANDLE console, std::wstring_view text) {
    constexpr std::size_t kPiece = 8192;  // older consoles refuse very long writes
    for (std::size_t start = 0; start < text.size();) {
        std::size_t length = std::min(kPiece, text.size() - start);
        // A surrogate pair stays whole.
        if (start + length < text.size() && length > 1 && text[start + length - 1] >= 0xD800 &&
            text[start + length - 1] <= 0xDBFF)
            --length;
        DWORD written = 0;
        if (!::WriteConsoleW(console, text.data() + start, static_cast<DWORD>(length), &written, nullptr) ||
            written == 0)
            return;  // the console is gone
        start += written;
    }
}

}  // namespace platform::windows
