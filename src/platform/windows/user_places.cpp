// The player's folders as Windows names them: the roaming application data
// (%APPDATA%) for settings, the local one (%LOCALAPPDATA%) for the game's
// own state, each read from the environment first, as a player may move them.
#include "platform/os/user_places.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/files/utf8_path.h"

namespace platform::os {
namespace {

std::filesystem::path absoluteOrEmpty(const std::optional<std::string>& value) {
    if (!value || value->empty()) return {};
    const std::filesystem::path path = pathOfUtf8(*value);  // UTF-8, whatever the code page
    return path.is_absolute() ? path : std::filesystem::path{};
}

// The shell's own name for the folder, when the environment gives none.
std::filesystem::path shellFolder(int which) {
    wchar_t path[MAX_PATH];
    if (::SHGetFolderPathW(nullptr, which | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return {};
    return std::filesystem::path(path);
}

std::filesystem::path knownFolder(const Environment& environment, std::string_view variable, int which) {
    if (auto path = absoluteOrEmpty(environment(variable)); !path.empty()) return path;
    return shellFolder(which);
}

}  // namespace

// %USERPROFILE%, else %HOMEDRIVE%%HOMEPATH%, else the shell's profile folder.
std::filesystem::path homeFolder(const Environment& environment) {
    if (auto profile = absoluteOrEmpty(environment("USERPROFILE")); !profile.empty()) return profile;
    const auto drive = environment("HOMEDRIVE"), path = environment("HOMEPATH");
    if (drive && path) {
        if (auto home = absoluteOrEmpty(*drive + *path); !home.empty()) return home;
    }
    return shellFolder(CSIDL_PROFILE);
}

// %APPDATA%: settings roam with the player's profile.
std::filesystem::path configHome(const Environment& environment) {
    return knownFolder(environment, "APPDATA", CSIDL_APPDATA);
}

// %LOCALAPPDATA%: the game's own files stay on this machine.
std::filesystem::path stateHome(const Environment& environment) {
    return knownFolder(environment, "LOCALAPPDATA", CSIDL_LOCAL_APPDATA);
}

std::string whyNoStateHome() { return "LOCALAPPDATA is not set and Windows names no local application data folder"; }

const char* ownFolderName() { return "Vaksotet"; }

std::string configFileAsWritten() { return std::string("%APPDATA%\\") + ownFolderName() + "\\config"; }

}  // namespace platform::os
