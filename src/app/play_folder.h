// The folder the game runs in. In a clone of the game that is where it was
// started (hangok/ is there); with installed recordings it is the per-user
// folder, so "szamok.wav" never lands where the player happened to be.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/options.h"
#include "platform/os/process.h"

namespace app {

struct StartFailure {
    int status;           // the program's exit status
    std::string message;  // one line, without the program's name
};

// Exit status when the game cannot be set up to play: no recordings, no per-user folder.
inline constexpr int kCannotPlay = 1;

// Finds the recordings and, when they are the installed ones, makes and enters
// the per-user folder. Nothing is touched on failure but that folder.
std::optional<StartFailure> enterPlayFolder(const platform::os::Environment& environment);

// A path the player gave, made absolute against the folder the game started
// in, so that it keeps its meaning once the game has changed folder.
std::filesystem::path anchored(const std::filesystem::path& path);

// The options' files (--replay, --render), anchored.
void anchorPaths(Options& options);

}  // namespace app
