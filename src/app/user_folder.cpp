#include "app/user_folder.h"

#include "app/cannot.h"
#include "app/recordings_copy.h"
#include "platform/files/utf8_path.h"
#include "platform/os/user_places.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// Each missing folder on the way is made private to the player.
std::optional<std::string> makeFolders(const fs::path& folder) {
    std::error_code error;
    const auto status = fs::status(folder, error);
    if (fs::is_directory(status)) return std::nullopt;
    if (fs::exists(status)) return because(folder, "make the folder", "a file of that name is in the way");
    if (folder.has_parent_path() && folder.parent_path() != folder)
        if (auto failure = makeFolders(folder.parent_path())) return failure;
    // Made, then narrowed to the player: nothing is in it yet to be seen.
    if (fs::create_directory(folder, error))
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    if (error) return because(folder, "make the folder", error.message());
    return std::nullopt;
}

// The system (or its file system) makes no symbolic links for this user:
// Windows' C++ library never does, FAT refuses them.
bool linksUnsupported(const std::error_code& error) {
    return error == std::errc::function_not_supported || error == std::errc::operation_not_supported ||
           error == std::errc::operation_not_permitted;
}

std::optional<std::string> linkRecordings(const fs::path& link, const fs::path& recordings) {
    std::error_code error;
    const auto status = fs::symlink_status(link, error);
    if (fs::is_symlink(status)) {
        if (fs::read_symlink(link, error) == recordings && !error) return std::nullopt;
    } else if (fs::exists(status)) {
        // The game installed into the per-user folder itself (as on Windows):
        // its recordings are already there, and need no link.
        if (fs::equivalent(link, recordings, error)) return std::nullopt;
        return because(link, "link the recordings as", "it is not a link; move it away");
    }
    // A new link renamed over the old one: the folder never lacks its recordings.
    const fs::path fresh = link.parent_path() / ".hangok.new";
    fs::remove(fresh, error);
    fs::create_directory_symlink(recordings, fresh, error);
    if (linksUnsupported(error) && !fs::exists(status)) return copyRecordings(link, recordings);
    if (!error) fs::rename(fresh, link, error);
    if (error) {
        std::error_code ignored;
        fs::remove(fresh, ignored);
        return because(link, "link the recordings as", error.message());
    }
    return std::nullopt;
}

}  // namespace

fs::path userFolder(const fs::path& stateHome) { return stateHome / platform::os::ownFolderName(); }

std::optional<std::string> prepareUserFolder(const fs::path& folder, const fs::path& recordings) {
    if (auto failure = makeFolders(folder)) return failure;
    if (isRecordingsCopy(folder / "hangok")) return copyRecordings(folder / "hangok", recordings);
    return linkRecordings(folder / "hangok", recordings);
}

}  // namespace app
