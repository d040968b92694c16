#include "platform/os/standard_streams.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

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
    return closed;
}

}  // namespace platform::os
