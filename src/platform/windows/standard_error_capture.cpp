// mpg123 writes its notes with fprintf(stderr): the stderr of the C runtime
// its DLL was linked with. Every library here (OpenAL Soft, libsndfile,
// mpg123, lame) and the program itself are built by MinGW-w64 against the
// same msvcrt.dll, so the process has one C runtime, one descriptor table and
// one stderr, and moving descriptor 2 (_dup2) moves it for every DLL too. A
// library linked with a runtime of its own (a Visual C++ build, the UCRT)
// would keep its own stderr, which this capture would not reach.
#include "platform/os/standard_error_capture.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace platform::os {
namespace {

constexpr int kStandardError = 2;

HANDLE memory = INVALID_HANDLE_VALUE;  // a temporary file where standard error goes meanwhile; kept for the next capture
int memoryNumber = -1;                 // the runtime's descriptor on it
int saved = -1;                        // the real standard error while capturing
HANDLE savedHandle = INVALID_HANDLE_VALUE;  // the system's standard error, when the runtime had none

// A file the system keeps in memory as long as it can, removed when the
// process ends.
bool openMemory() {
    if (memoryNumber >= 0) return true;
    wchar_t folder[MAX_PATH + 2], name[MAX_PATH + 16];
    if (::GetTempPathW(MAX_PATH + 2, folder) == 0 || ::GetTempFileNameW(folder, L"vak", 0, name) == 0) return false;
    memory = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (memory == INVALID_HANDLE_VALUE) {
        ::DeleteFileW(name);
        return false;
    }
    // Binary: the notes' line ends stay "\n", as on other systems.
    HANDLE forRuntime = INVALID_HANDLE_VALUE;
    if (::DuplicateHandle(::GetCurrentProcess(), memory, ::GetCurrentProcess(), &forRuntime, 0, FALSE,
                          DUPLICATE_SAME_ACCESS))
        memoryNumber = ::_open_osfhandle(reinterpret_cast<intptr_t>(forRuntime), _O_BINARY | _O_WRONLY);
    if (memoryNumber < 0) {
        if (forRuntime != INVALID_HANDLE_VALUE) ::CloseHandle(forRuntime);
        ::CloseHandle(memory);
        memory = INVALID_HANDLE_VALUE;
        return false;
    }
    return true;
}

// Takes what was written to the memory file and empties it.
std::string takeCaught() {
    LARGE_INTEGER end{};
    if (!::SetFilePointerEx(memory, LARGE_INTEGER{}, &end, FILE_END) || end.QuadPart <= 0) return {};
    std::string caught(static_cast<std::size_t>(end.QuadPart), '\0');
    OVERLAPPED start{};
    DWORD got = 0;
    if (!::ReadFile(memory, caught.data(), static_cast<DWORD>(caught.size()), &got, &start)) got = 0;
    caught.resize(got);
    // Empty again for the next capture; the runtime's descriptor writes from the start too.
    ::SetFilePointerEx(memory, LARGE_INTEGER{}, nullptr, FILE_BEGIN);
    ::SetEndOfFile(memory);
    ::_lseeki64(memoryNumber, 0, SEEK_SET);
    return caught;
}

}  // namespace

bool startCapturingStandardError() {
    if (!openMemory()) return false;
    std::fflush(stderr);
    savedHandle = ::GetStdHandle(STD_ERROR_HANDLE);
    saved = ::_dup(kStandardError);  // -1 when the runtime had no standard error: it gets one now
    if (::_dup2(memoryNumber, kStandardError) != 0) {
        if (saved >= 0) ::_close(saved);
        saved = -1;
        return false;
    }
    // The system's handle too, for what writes there past the runtime.
    ::SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(::_get_osfhandle(kStandardError)));
    if (saved < 0) saved = -2;  // nothing to put back but the system's handle
    return true;
}

std::string stopCapturingStandardError() {
    if (saved == -1) return {};
    std::fflush(stderr);
    if (saved >= 0) {
        ::_dup2(saved, kStandardError);
        ::_close(saved);
    } else {
        ::_close(kStandardError);
    }
    saved = -1;
    // The runtime's descriptor 2 now holds a copy of the handle it had (the
    // move closed the first one, unless standard output shares it, which the
    // runtime leaves open): the system's standard error is that copy.
    const intptr_t restored = ::_get_osfhandle(kStandardError);
    ::SetStdHandle(STD_ERROR_HANDLE, restored != -1 && restored != -2 ? reinterpret_cast<HANDLE>(restored) : savedHandle);
    return takeCaught();
}

}  // namespace platform::os
