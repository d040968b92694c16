// Where the player's own files go: the XDG base directories, and the home
// folder they default to.
#pragma once

#include <filesystem>
#include <functional>

namespace app {

// Looks a variable up, as std::getenv does: null when it is not set.
using Environment = std::function<const char*(const char*)>;

// The process's own environment.
Environment processEnvironment();

// $HOME, else the home folder the password database gives; empty when neither is known.
std::filesystem::path homeFolder(const Environment& environment);

// $XDG_STATE_HOME, else ~/.local/state; empty when there is no home folder either.
std::filesystem::path stateHome(const Environment& environment);

// $XDG_CONFIG_HOME, else ~/.config; empty when there is no home folder either.
std::filesystem::path configHome(const Environment& environment);

}  // namespace app
