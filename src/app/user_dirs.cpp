/*
 * Resolves the home folder and the XDG state and config folders through a lookup function passed
 * in; each base folder takes its variable when absolute, else a fixed path below the home folder.
 */
#include "app/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace app {

namespace {

// The base directories take only absolute paths: a relative one is ignored.
std::filesystem::path absoluteOrEmpty(const char* value) {
    if (value == nullptr) return {};
    std::filesystem::path path = value;
    return path.is_absolute() ? path : std::filesystem::path{};
}

std::filesystem::path baseDirectory(const Environment& environment, const char* variable,
                                    const char* belowHome) {
    // An unset or relative variable falls through to the home fallback, so XDG_STATE_HOME=rel/x
    // gives $HOME/.local/state.
    if (auto path = absoluteOrEmpty(environment(variable)); !path.empty()) return path;
    const auto home = homeFolder(environment);
    return home.empty() ? home : home / belowHome;
}

}  // namespace

Environment processEnvironment() {
    return [](const char* name) -> const char* { return std::getenv(name); };
}

std::filesystem::path homeFolder(const Environment& environment) {
    // An empty HOME counts as unset; the password entry is then looked up for the process's real
    // user, whatever lookup was passed in.
    if (const char* home = environment("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return {};
}

std::filesystem::path stateHome(const Environment& environment) {
    return baseDirectory(environment, "XDG_STATE_HOME", ".local/state");
}

std::filesystem::path configHome(const Environment& environment) {
    return baseDirectory(environment, "XDG_CONFIG_HOME", ".config");
}

}  // namespace app
