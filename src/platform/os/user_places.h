// Where the player's own files go, as the system names those places: the
// settings the player writes, and the state the game keeps (the per-user
// folder an installed game plays in). Both are read from `environment`.
#pragma once

#include <filesystem>
#include <string>

#include "platform/os/process.h"

namespace platform::os {

// The player's home folder; empty when it is not known.
std::filesystem::path homeFolder(const Environment& environment);

// The folder that holds programs' settings, each in a folder of its own; empty
// when the system gives none.
std::filesystem::path configHome(const Environment& environment);

// The folder that holds programs' own state, each in a folder of its own;
// empty when the system gives none.
std::filesystem::path stateHome(const Environment& environment);

// Why stateHome is empty, said for the player in a few words.
std::string whyNoStateHome();

// The name of the game's own folder in configHome and stateHome, as this
// system's programs spell theirs ("vaksotet" beside "pulse"; "Vaksotet"
// beside "Microsoft").
const char* ownFolderName();

// The game's settings file as a player of this system would write it
// ("~/.config/vaksotet/config", "%APPDATA%\Vaksotet\config").
std::string configFileAsWritten();

}  // namespace platform::os
