/*
 * Chooses the folder the game plays in. A working directory that holds hangok/ is kept as it is.
 * With installed recordings, the per-user folder under the state home is prepared from them and
 * made current. anchorPaths makes the --replay and --render paths absolute, so a later change of
 * folder does not change where they point.
 */
#include "app/play_folder.h"

#include "app/recordings.h"
#include "app/user_folder.h"
#include "platform/os/user_places.h"
#include "platform/files/utf8_path.h"

namespace app {

std::optional<StartFailure> enterPlayFolder(const platform::os::Environment& environment) {
    std::error_code error;
    const auto here = std::filesystem::current_path(error);
    const auto program = platform::os::ownProgram();
    const auto recordings = findRecordings(here, program);
    if (!recordings) return StartFailure{kCannotPlay, noRecordingsMessage(here, program)};
    // A clone's own folder needs nothing created or entered.
    if (recordings->where == Recordings::Where::workingDirectory) return std::nullopt;

    const auto state = platform::os::stateHome(environment);
    // An empty state home means no per-user folder can be placed, and the platform's reason is
    // reported.
    if (state.empty())
        return StartFailure{kCannotPlay,
                            "cannot tell where the per-user folder goes: " + platform::os::whyNoStateHome()};
    const auto folder = userFolder(state);
    if (auto failure = prepareUserFolder(folder, recordings->folder))
        return StartFailure{kCannotPlay, *failure};
    // The folder is entered only after prepareUserFolder succeeded.
    std::filesystem::current_path(folder, error);
    if (error) return StartFailure{kCannotPlay, "cannot enter " + platform::utf8Of(folder) + ": " + error.message()};
    return std::nullopt;
}

std::filesystem::path anchored(const std::filesystem::path& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    // If the absolute form cannot be made, the path comes back unchanged, possibly still relative.
    return error ? path : absolute;
}

void anchorPaths(Options& options) {
    if (options.replay) options.replay = platform::utf8Of(anchored(platform::pathOfUtf8(*options.replay)));
    if (options.render) options.render = platform::utf8Of(anchored(platform::pathOfUtf8(*options.render)));
}

}  // namespace app
