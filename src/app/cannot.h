// The one line that says what the game could not do to a file or folder, and
// the system's reason: "cannot make the folder /x/y: Permission denied".
#pragma once

#include <filesystem>
#include <string>

#include "platform/files/utf8_path.h"

namespace app {

inline std::string because(const std::filesystem::path& path, const std::string& what, const std::string& why) {
    return "cannot " + what + " " + platform::utf8Of(path) + ": " + why;
}

}  // namespace app
