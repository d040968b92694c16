// The files a game killed before it could remove them leaves behind. Each
// temporary file of the game carries the id of the process that made it in
// its name, so a later start knows which are stale: those whose process has
// ended.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace platform {

// Reads the id of the process that made a file from the file's name; 0 when
// the name is not one of the files swept.
using WriterOfName = std::function<long(std::string_view name)>;

// Removes from `folder` the files named by a process that no longer runs,
// when they are regular files of this user. Those of running processes, and
// files not ours, stay; a folder that cannot be read is nothing to do.
void removeFilesOfEndedProcesses(const std::filesystem::path& folder, const WriterOfName& writerOf);

}  // namespace platform
