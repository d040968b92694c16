/*
 * Holds what is written to a stream and passes it on in whole lines. It goes to the console as
 * UTF-16 while one is there, and otherwise to the stream's own buffer as unchanged bytes. overflow
 * and xsputn append and then pass lines, while sync passes everything held. utf16Of's `cut` lets a
 * multibyte sequence split across two writes stay held until its last bytes arrive.
 */
#include "platform/terminal/console_text_buffer.h"

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
// Text without a line break is passed on once this much is held.
constexpr std::size_t kMostHeld = 4096;

// A code at or above 0x10000 becomes a surrogate pair. For U+1F600: 0x1F600 - 0x10000 = 0xF600.
// Its top bits 0x3D give 0xD83D, and its low ten bits 0x200 give 0xDE00.
void append(std::u16string& into, char32_t code) {
    if (code < 0x10000) {
        into += static_cast<char16_t>(code);
        return;
    }
    code -= 0x10000;
    into += static_cast<char16_t>(0xD800 + (code >> 10));
    into += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
}

}  // namespace

std::u16string utf16Of(std::string_view utf8, std::size_t* cut) {
    std::u16string text;
    text.reserve(utf8.size());
    if (cut != nullptr) *cut = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        if (lead < 0x80) {
            text += static_cast<char16_t>(lead);
            ++at;
            continue;
        }
        // How many bytes follow, and the range of the first of them: no
        // overlong form, no surrogate, nothing above U+10FFFF.
        int more = 0;
        // These bounds apply only to the first continuation byte. E0 needs at least A0 (no
        // overlong), ED at most 9F (no surrogate), F0 at least 90 (no overlong), and F4 at most 8F
        // (nothing above U+10FFFF).
        unsigned char low = 0x80, high = 0xBF;
        char32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            code = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            code = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // The lead byte is a continuation byte, C0 or C1 (only overlong forms), or F5 and
            // above.
            text += kReplacement;
            ++at;
            continue;
        }
        std::size_t next = at + 1;
        bool broken = false;
        for (int i = 0; i < more; ++i, ++next) {
            if (next == utf8.size()) {
                // The stored length counts from the lead byte. An "é" (C3 A9) whose C3 ends the
                // text gives a cut of 1.
                if (cut != nullptr)
                    *cut = utf8.size() - at;
                else
                    text += kReplacement;
                return text;
            }
            const auto byte = static_cast<unsigned char>(utf8[next]);
            broken = byte < (i == 0 ? low : 0x80) || byte > (i == 0 ? high : 0xBF);
            if (broken) break;  // the byte that broke it starts afresh
            code = (code << 6) | (byte & 0x3F);
        }
        if (broken)
            text += kReplacement;
        else
            append(text, code);
        at = next;
    }
    return text;
}

ConsoleTextBuffer::int_type ConsoleTextBuffer::overflow(int_type c) {
    // A put of EOF adds nothing and reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    held_ += traits_type::to_char_type(c);
    passLines();
    return c;
}

std::streamsize ConsoleTextBuffer::xsputn(const char* text, std::streamsize count) {
    held_.append(text, static_cast<std::size_t>(count));
    passLines();
    return count;
}

int ConsoleTextBuffer::sync() {
    pass(held_.size());
    return bytes_.pubsync();
}

void ConsoleTextBuffer::passLines() {
    // Once 4096 bytes are held, everything goes, even without a line break. A sequence cut short
    // at the end still stays held, through `cut`.
    if (held_.size() >= kMostHeld) return pass(held_.size());
    const std::size_t lastBreak = held_.rfind('\n');
    // Only up to and including the last line break; the part of a line after it waits.
    if (lastBreak != std::string::npos) pass(lastBreak + 1);
}

void ConsoleTextBuffer::pass(std::size_t end) {
    if (end == 0) return;
    // No decoding happens here, so bytes never wait for a sequence's end.
    if (!console_.isThere()) {
        bytes_.sputn(held_.data(), static_cast<std::streamsize>(end));
        held_.erase(0, end);
        return;
    }
    std::size_t cut = 0;
    const std::u16string text = utf16Of(std::string_view(held_).substr(0, end), &cut);
    if (!text.empty()) console_.write(text);
    // The cut-short bytes stay at the front of held_. Held "ab\xC3" with end 3 and cut 1 erases
    // two bytes and keeps C3 for the next write.
    held_.erase(0, end - cut);
}

}  // namespace platform
