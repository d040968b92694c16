/*
 * Gives Windows error codes a std::error_category named "windows", so a code from GetLastError can
 * travel as a std::error_code. conditionOf maps the codes the game tells apart onto portable
 * std::errc conditions, and default_error_condition leaves every other code to the standard system
 * category. message asks the system for its own text, trims the sentence end and returns UTF-8.
 * systemError and lastError wrap a code in the one shared category instance.
 */
#include "platform/windows/system_error.h"

#include <string>

#include <windows.h>

#include "platform/windows/text.h"

namespace platform::windows {
namespace {

// The errors the game tells apart, as the portable conditions; the rest as
// the C++ library maps them.
std::errc conditionOf(DWORD code, bool& known) {
    // Set first so each listed case only returns; the default clears it, because a
    // value-initialized errc is 0, which names no condition.
    known = true;
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return std::errc::no_such_file_or_directory;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return std::errc::file_exists;
    case ERROR_DIRECTORY:
        return std::errc::not_a_directory;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return std::errc::permission_denied;
    case ERROR_WRITE_PROTECT:
        return std::errc::read_only_file_system;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::errc::no_space_on_device;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return std::errc::not_enough_memory;
    case ERROR_INVALID_HANDLE:
        return std::errc::bad_file_descriptor;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return std::errc::broken_pipe;
    case ERROR_FILENAME_EXCED_RANGE:
        return std::errc::filename_too_long;
    case ERROR_DIR_NOT_EMPTY:
        return std::errc::directory_not_empty;
    case ERROR_NOT_SAME_DEVICE:
        return std::errc::cross_device_link;
    case ERROR_TOO_MANY_OPEN_FILES:
        return std::errc::too_many_files_open;
    default:
        known = false;
        return {};
    }
}

class SystemCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }

    std::error_condition default_error_condition(int code) const noexcept override {
        bool known = false;
        // The int is cast back to DWORD, undoing the cast in systemError: ERROR_SHARING_VIOLATION,
        // for one, compares equal to errc::permission_denied.
        const std::errc condition = conditionOf(static_cast<DWORD>(code), known);
        if (known) return std::make_error_condition(condition);
        return std::system_category().default_error_condition(code);
    }

    // The system's words, in the language of the user's Windows, as UTF-8
    // (the C++ library's own message is in the ANSI code page).
    std::string message(int code) const override {
        wchar_t* text = nullptr;
        const DWORD length = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
            static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        // FormatMessageW allocated the buffer, so it is freed below whether or not its text is
        // used.
        std::wstring wide = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
        if (text != nullptr) ::LocalFree(text);
        // Its sentence ends in ".\r\n": the game puts the text inside its own.
        while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' ||
                                 wide.back() == L'.'))
            wide.pop_back();
        // A code the system has no words for, or whose words were all trimmed away, still yields a
        // readable text naming its number.
        if (wide.empty()) return "system error " + std::to_string(static_cast<unsigned long>(code));
        return utf8Of(wide);
    }
};

}  // namespace

const std::error_category& systemCategory() {
    // A function-local static, built once: categories compare by address, so every code must point
    // at this same object.
    static const SystemCategory category;
    return category;
}

std::error_code systemError(unsigned long code) { return {static_cast<int>(code), systemCategory()}; }

// The caller must call this right after the failing call, before any other call can change the
// thread's last error.
std::error_code lastError() { return systemError(::GetLastError()); }

}  // namespace platform::windows
