#include "platform/os/openal_config_files.h"

namespace platform::os {

// The system's file, the XDG configuration folders, the player's two, then
// the one beside the program.
std::vector<std::string> openAlSoftConfigFiles(const Environment& environment,
                                               const std::filesystem::path& programFolder) {
    auto set = [&](std::string_view name) { return environment(name).value_or(""); };
    std::vector<std::string> files{"/etc/openal/alsoft.conf"};
    // The later folders of XDG_CONFIG_DIRS are read first: the first one wins.
    std::string dirs = set("XDG_CONFIG_DIRS");
    if (dirs.empty()) dirs = "/etc/xdg";
    std::vector<std::string> configDirs;
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        if (colon > start) configDirs.push_back(dirs.substr(start, colon - start));
        start = colon + 1;
    }
    for (auto dir = configDirs.rbegin(); dir != configDirs.rend(); ++dir) files.push_back(*dir + "/alsoft.conf");
    const std::string home = set("HOME");
    if (!home.empty()) files.push_back(home + "/.alsoftrc");
    if (const std::string configHome = set("XDG_CONFIG_HOME"); !configHome.empty())
        files.push_back(configHome + "/alsoft.conf");
    else if (!home.empty())
        files.push_back(home + "/.config/alsoft.conf");
    if (!programFolder.empty()) files.push_back(programFolder.string() + "/alsoft.conf");
    return files;
}

}  // namespace platform::os
