#include "platform/os/process.h"

#include <cstdlib>
#include <limits>
#include <vector>

#include <windows.h>
#include <shellapi.h>  // CommandLineToArgvW

#include "platform/windows/text.h"

namespace platform::os {

using windows::utf8Of;
using windows::wideOf;

// The system's own block, which tells a variable set empty from one not set.
std::optional<std::string> environmentVariable(std::string_view name) {
    const std::wstring wideName = wideOf(name);
    std::vector<wchar_t> value(256);
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (length < value.size()) return utf8Of(std::wstring_view(value.data(), length));
        value.resize(length);  // the size it needs, its end included
    }
}

Environment processEnvironment() { return environmentVariable; }

// Set twice: in the system's block, which this process reads and its children
// inherit, and in the C runtime's copy, which the libraries read (OpenAL Soft
// reads ALSOFT_CONF and ALSOFT_LOGFILE with _wgetenv; it shares this
// process's runtime, msvcrt.dll). The runtime knows no empty variable: set
// empty, it has none.
bool setEnvironmentVariable(std::string_view name, const std::string& value) {
    const std::wstring wideName = wideOf(name), wideValue = wideOf(value);
    if (wideName.empty() || wideName.find(L'=') != std::wstring::npos) return false;
    const bool runtime = ::_wputenv((wideName + L"=" + wideValue).c_str()) == 0;
    // After the runtime, which passes its own change on to the block (removing an empty one).
    return ::SetEnvironmentVariableW(wideName.c_str(), wideValue.c_str()) != 0 && runtime;
}

void unsetEnvironmentVariable(std::string_view name) {
    const std::wstring wideName = wideOf(name);
    if (wideName.empty() || wideName.find(L'=') != std::wstring::npos) return;
    ::_wputenv((wideName + L"=").c_str());
    ::SetEnvironmentVariableW(wideName.c_str(), nullptr);
}

// Split as the C runtime splits it for argv, from the wide text Windows keeps.
std::vector<std::string> commandLineWords(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr || count != argc) {  // not the line argv came from: keep argv
        if (wide != nullptr) ::LocalFree(wide);
        return {argv, argv + argc};
    }
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) words.push_back(windows::utf8Of(wide[i]));
    ::LocalFree(wide);
    return words;
}

std::filesystem::path ownProgram() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) return std::filesystem::path(std::wstring(path.data(), length));
        if (path.size() >= 32768) return {};  // longer than any path Windows has
        path.resize(path.size() * 2);
    }
}

// %TMP%, %TEMP%, %USERPROFILE% or the Windows folder, as the system picks it.
std::filesystem::path temporaryFolder() {
    wchar_t path[MAX_PATH + 2];
    const DWORD length = ::GetTempPathW(MAX_PATH + 2, path);
    if (length == 0 || length > MAX_PATH + 1) return std::filesystem::path(L"C:\\Windows\\Temp");
    std::wstring folder(path, length);
    if (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
}

long processId() { return static_cast<long>(::GetCurrentProcessId()); }

bool processLives(long id) {
    if (id <= 0 || static_cast<unsigned long>(id) > std::numeric_limits<DWORD>::max()) return false;
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) {
        // No such process; one the system will not show us counts as running.
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    DWORD status = 0;
    const bool lives = !::GetExitCodeProcess(process, &status) || status == STILL_ACTIVE;
    ::CloseHandle(process);
    return lives;
}

}  // namespace platform::os
