// The XDG base directories, and the home folder they default to.
#include "platform/os/user_places.h"

#include <pwd.h>
#include <unistd.h>

namespace platform::os {
namespace {

// The base directories take only absolute paths: a relative one is ignored.
std::filesystem::path absoluteOrEmpty(const std::optional<std::string>& value) {
    if (!value) return {};
    std::filesystem::path path = *value;
    return path.is_absolute() ? path : std::filesystem::path{};
}

std::filesystem::path baseDirectory(const Environment& environment, std::string_view variable,
                                    const char* belowHome) {
    if (auto path = absoluteOrEmpty(environment(variable)); !path.empty()) return path;
    const auto home = homeFolder(environment);
    return home.empty() ? home : home / belowHome;
}

}  // namespace

// $HOME, else the home folder the password database gives.
std::filesystem::path homeFolder(const Environment& environment) {
    if (const auto home = environment("HOME"); home && !home->empty()) return *home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return {};
}

// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path configHome(const Environment& environment) {
    return baseDirectory(environment, "XDG_CONFIG_HOME", ".config");
}

// $XDG_STATE_HOME, else ~/.local/state.
std::filesystem::path stateHome(const Environment& environment) {
    return baseDirectory(environment, "XDG_STATE_HOME", ".local/state");
}

std::string whyNoStateHome() {
    return "neither XDG_STATE_HOME nor HOME is set, and the user has no home folder";
}

const char* ownFolderName() { return "vaksotet"; }

std::string configFileAsWritten() { return std::string("~/.config/") + ownFolderName() + "/config"; }

}  // namespace platform::os
