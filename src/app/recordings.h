// Where the game's recordings (hangok/) are: in the working directory, as in
// a clone of the game, else installed beside the program, found from the
// program's own place so that an installed tree can be moved anywhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Recordings {
    enum class Where { workingDirectory, installed };
    Where where;
    std::filesystem::path folder;  // the hangok/ folder itself
};

// Where the recordings of a program at `program` (platform::os::ownProgram() for
// this one) are installed, in the order they are looked for. The installed
// tree (`cmake --install`) puts them in <bin>/../share/vaksotet/hangok, the
// Debian package, as Debian places games, in
// <games>/../share/games/vaksotet/hangok; the layout the program's folder is
// named after comes first.
std::vector<std::filesystem::path> installedRecordings(const std::filesystem::path& program);

// hangok/ in `workingDirectory` first, then the installed ones; nullopt when none is a folder.
std::optional<Recordings> findRecordings(const std::filesystem::path& workingDirectory,
                                         const std::filesystem::path& program);

// The one line (without the program's name) when no recordings were found.
std::string noRecordingsMessage(const std::filesystem::path& workingDirectory,
                                const std::filesystem::path& program);

}  // namespace app
