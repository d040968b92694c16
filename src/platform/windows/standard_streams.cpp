#include "platform/os/standard_streams.h"

#include <cstdio>
#include <initializer_list>
#include <iostream>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/terminal/console_text_buffer.h"
#include "platform/windows/console_write.h"

namespace platform::os {
namespace {

bool isMissing(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

// The device NUL in place of a missing stream, for the system's handle and
// for the C runtime's stream that the sound libraries' DLLs share with us
// (msvcrt.dll: one runtime, one stdin, stdout and stderr in the process).
void openOnNul(DWORD which, int crtNumber, FILE* stream) {
    const bool input = which == STD_INPUT_HANDLE;
    const HANDLE nul = ::CreateFileW(L"NUL", input ? GENERIC_READ : GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE) return;
    ::SetStdHandle(which, nul);
    // The runtime found nothing there at its start: its stream is pointed at NUL too.
    if (::_get_osfhandle(crtNumber) == -1 || ::_get_osfhandle(crtNumber) == -2)
        (void)std::freopen("NUL", input ? "rb" : "wb", stream);
}

// What std::cout, std::cerr and std::clog write reaches a console as UTF-16,
// as the game's own lines do: the console would read UTF-8 bytes in its code
// page. A stream redirected to a file or a pipe keeps the bytes, through the
// buffer it had. Made once and never destroyed: the streams are flushed at
// the very end of the program.
void writeWideOnConsole(DWORD which, std::initializer_list<std::ostream*> streams) {
    auto* const buffer = new ConsoleTextBuffer(
        *(*streams.begin())->rdbuf(),
        {[which] {
             DWORD mode = 0;
             return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
         },
         [which](std::u16string_view text) {
             windows::writeConsole(::GetStdHandle(which),
                                   std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size()));
         }});
    for (std::ostream* stream : streams) stream->rdbuf(buffer);
}

}  // namespace

// Windows has no lowest free number that a later open would take: a missing
// stream only makes the program's reads end at once and its writes go
// nowhere. It is opened on NUL all the same, so that every part of the
// program finds a stream there. A pipe whose reader has gone fails a write
// (ERROR_NO_DATA) and ends nothing: there is no SIGPIPE to ignore.
ClosedStreams prepareStandardStreams() {
    ClosedStreams closed{isMissing(STD_INPUT_HANDLE), isMissing(STD_OUTPUT_HANDLE), isMissing(STD_ERROR_HANDLE)};
    if (closed.input) openOnNul(STD_INPUT_HANDLE, 0, stdin);
    if (closed.output) openOnNul(STD_OUTPUT_HANDLE, 1, stdout);
    if (closed.error) openOnNul(STD_ERROR_HANDLE, 2, stderr);
    // The C runtime's streams in binary, as on every other system: a "\n" the
    // program writes (std::cout, std::cerr) stays one byte in a file or a
    // pipe, and a console starts a new line at it all the same.
    ::_setmode(1, _O_BINARY);
    ::_setmode(2, _O_BINARY);
    static const bool once = [] {
        writeWideOnConsole(STD_OUTPUT_HANDLE, {&std::cout});
        writeWideOnConsole(STD_ERROR_HANDLE, {&std::cerr, &std::clog});
        return true;
    }();
    (void)once;
    return closed;
}

}  // namespace platform::os
