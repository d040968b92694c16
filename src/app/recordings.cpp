/*
 * Locates hangok/, first in the working directory and then in the data folders relative to the
 * program's own folder. It also words the message listing the places tried. installedRecordings
 * fixes the order shared by findRecordings and noRecordingsMessage, so the message names the same
 * folders that were checked.
 */
#include "app/recordings.h"

#include <utility>

#include "platform/files/utf8_path.h"

// The data folders as seen from the program's folder, in the installed tree
// and in the Debian package; CMake derives them from the install rules.
#ifndef VAKSOTET_DATA_FROM_BIN
#define VAKSOTET_DATA_FROM_BIN "../share/vaksotet"
#endif
#ifndef VAKSOTET_DATA_FROM_GAMES
#define VAKSOTET_DATA_FROM_GAMES "../share/games/vaksotet"
#endif

namespace app {

namespace {

bool isFolder(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code form turns a missing or unreadable path into false instead of throwing.
    return std::filesystem::is_directory(path, error);
}

}  // namespace

std::vector<std::filesystem::path> installedRecordings(const std::filesystem::path& program) {
    const auto folder = program.parent_path();
    // lexically_normal folds the "..", so "/opt/x/bin/../share/vaksotet/hangok" becomes
    // "/opt/x/share/vaksotet/hangok".
    auto from = [&](const char* dataFolder) { return (folder / dataFolder / "hangok").lexically_normal(); };
    std::vector<std::filesystem::path> places{from(VAKSOTET_DATA_FROM_BIN), from(VAKSOTET_DATA_FROM_GAMES)};
    // A program in a folder named "games" looks in the games layout first; any other folder keeps
    // the bin layout first.
    if (folder.filename() == "games") std::swap(places[0], places[1]);
    // If both data folders lead to the same normalized path, it is listed once.
    if (places[0] == places[1]) places.pop_back();
    return places;
}

std::optional<Recordings> findRecordings(const std::filesystem::path& workingDirectory,
                                         const std::filesystem::path& program) {
    if (const auto here = workingDirectory / "hangok"; isFolder(here))
        return Recordings{Recordings::Where::workingDirectory, here};
    // With no known program place, only the working directory is searched.
    if (program.empty()) return std::nullopt;
    for (const auto& installed : installedRecordings(program))
        if (isFolder(installed)) return Recordings{Recordings::Where::installed, installed};
    return std::nullopt;
}

std::string noRecordingsMessage(const std::filesystem::path& workingDirectory,
                                const std::filesystem::path& program) {
    std::string text = "no recordings in " + platform::utf8Of(workingDirectory / "hangok");
    if (!program.empty())
        for (const auto& installed : installedRecordings(program)) text += " or in " + platform::utf8Of(installed);
    return text + "; in a clone of the game ./play renders them, and the package ships them";
}

}  // namespace app
