/*
 * Lists one folder and asks writerOf for the process id in each name. It removes an entry only
 * when the id is positive, that process no longer lives, and the entry is a regular file of this
 * user. An error in listing ends the walk quietly.
 */
#include "platform/files/stale_files.h"

#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/files/utf8_path.h"

namespace platform {

void removeFilesOfEndedProcesses(const std::filesystem::path& folder, const WriterOfName& writerOf) {
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::filesystem::path& found = entry->path();
        const long writer = writerOf(utf8Of(found.filename()));
        if (writer <= 0 || os::processLives(writer) || !os::isOwnRegularFile(utf8Of(found))) continue;
        std::error_code ignored;
        std::filesystem::remove(found, ignored);
    }
}

}  // namespace platform
