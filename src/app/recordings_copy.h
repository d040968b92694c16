// The per-user folder's recordings where the system makes no links (Windows
// without its developer mode, and Wine): a copy of the installed ones,
// marked as the game's own by a file inside it that lists what it was copied
// from, so that a later start finds it current, or copies again when the
// installed recordings changed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

// Whether `folder` is a copy this game made (it holds the mark).
bool isRecordingsCopy(const std::filesystem::path& folder);

// Makes `copy` a current copy of `recordings`: left as it is when its mark
// matches them, else copied afresh beside it and put in its place. `copy`
// must be missing or a copy this game made. Returns the one line (without the
// program's name) saying what failed and why.
std::optional<std::string> copyRecordings(const std::filesystem::path& copy, const std::filesystem::path& recordings);

}  // namespace app
