#include "app/recordings.h"

#ifndef VAKSOTET_DATA_FROM_BIN
#define VAKSOTET_DATA_FROM_BIN "../share/vaksotet"
#endif

namespace app {

namespace {

bool isFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

std::filesystem::path runningProgram() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : path;
}

std::filesystem::path installedRecordings(const std::filesystem::path& program) {
    return (program.parent_path() / VAKSOTET_DATA_FROM_BIN / "hangok").lexically_normal();
}

std::optional<Recordings> findRecordings(const std::filesystem::path& workingDirectory,
                                         const std::filesystem::path& program) {
    if (const auto here = workingDirectory / "hangok"; isFolder(here))
        return Recordings{Recordings::Where::workingDirectory, here};
    if (program.empty()) return std::nullopt;
    if (const auto installed = installedRecordings(program); isFolder(installed))
        return Recordings{Recordings::Where::installed, installed};
    return std::nullopt;
}

std::string noRecordingsMessage(const std::filesystem::path& workingDirectory,
                                const std::filesystem::path& program) {
    std::string text = "no recordings in " + (workingDirectory / "hangok").string();
    if (!program.empty()) text += " or in " + installedRecordings(program).string();
    return text + "; in a clone of the game ./play renders them, and the package ships them";
}

}  // namespace app
