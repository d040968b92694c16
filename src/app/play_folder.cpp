#include "app/play_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/recordings.h"
#include "app/user_folder.h"

namespace app {

std::optional<StartFailure> enterPlayFolder(const Environment& environment) {
    std::error_code error;
    const auto here = std::filesystem::current_path(error);
    const auto program = runningProgram();
    const auto recordings = findRecordings(here, program);
    if (!recordings) return StartFailure{kCannotPlay, noRecordingsMessage(here, program)};
    if (recordings->where == Recordings::Where::workingDirectory) return std::nullopt;

    const auto state = stateHome(environment);
    if (state.empty())
        return StartFailure{kCannotPlay,
                            "cannot tell where the per-user folder goes: neither XDG_STATE_HOME nor "
                            "HOME is set, and the user has no home folder"};
    const auto folder = userFolder(state);
    if (auto failure = prepareUserFolder(folder, recordings->folder))
        return StartFailure{kCannotPlay, *failure};
    if (::chdir(folder.c_str()) != 0)
        return StartFailure{kCannotPlay, "cannot enter " + folder.string() + ": " + std::strerror(errno)};
    return std::nullopt;
}

std::filesystem::path anchored(const std::filesystem::path& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute;
}

void anchorPaths(Options& options) {
    if (options.replay) options.replay = anchored(*options.replay).string();
    if (options.render) options.render = anchored(*options.render).string();
}

}  // namespace app
