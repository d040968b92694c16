// What the program writes through std::cout and std::cerr, for a console
// that takes UTF-16 (Windows' WriteConsoleW) and would read UTF-8 bytes in
// its own code page: whole lines turned into UTF-16 there, the bytes as they
// are where the stream goes to a file or a pipe.
#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace platform {

// UTF-16 of `utf8`. Each invalid byte, or the longest start of a sequence
// that goes wrong, becomes U+FFFD. A sequence cut short at the end is left
// out when `cut` is given (its length is stored there, to be finished by the
// next bytes) and becomes U+FFFD otherwise.
std::u16string utf16Of(std::string_view utf8, std::size_t* cut = nullptr);

class ConsoleTextBuffer final : public std::streambuf {
public:
    struct Console {
        std::function<bool()> isThere;  // asked at each write: a redirect moves the stream
        std::function<void(std::u16string_view)> write;
    };
    // Text goes to `console` while it is there, and to `bytes` (the stream's
    // own buffer, as it was) otherwise.
    ConsoleTextBuffer(std::streambuf& bytes, Console console) : bytes_(bytes), console_(std::move(console)) {}

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    // A flush: everything written so far, but a sequence cut short, which
    // waits for its end.
    int sync() override;

private:
    // Passes on the held text up to `end`.
    void pass(std::size_t end);
    // Passes on whole lines, held until their line break: a console shows each at once.
    void passLines();

    std::streambuf& bytes_;
    Console console_;
    std::string held_;
};

}  // namespace platform
