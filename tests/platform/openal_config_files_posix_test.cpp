// The files OpenAL Soft reads its settings from on a POSIX system.
#include "platform/os/openal_config_files.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(OpenAlSoftConfigFiles, InTheOrderOpenAlSoftReadsThem) {
    std::map<std::string, std::string> env{{"HOME", "/home/p"}, {"XDG_CONFIG_DIRS", "/a:/b"}};
    auto get = [&](std::string_view name) -> std::optional<std::string> {
        auto found = env.find(std::string(name));
        if (found == env.end()) return std::nullopt;
        return found->second;
    };
    // XDG_CONFIG_DIRS entries come in reverse order, so /a, listed first, is read after /b. HOME's
    // .alsoftrc precedes HOME/.config, the default config home, and the folder given as the second
    // argument is read last.
    EXPECT_EQ(os::openAlSoftConfigFiles(get, "/usr/games"),
              (std::vector<std::string>{"/etc/openal/alsoft.conf", "/b/alsoft.conf", "/a/alsoft.conf",
                                        "/home/p/.alsoftrc", "/home/p/.config/alsoft.conf",
                                        "/usr/games/alsoft.conf"}));
    env = {{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", "/cfg"}};
    // Without XDG_CONFIG_DIRS, /etc/xdg takes its place. XDG_CONFIG_HOME replaces HOME/.config,
    // and an empty folder argument adds no file.
    EXPECT_EQ(os::openAlSoftConfigFiles(get, ""),
              (std::vector<std::string>{"/etc/openal/alsoft.conf", "/etc/xdg/alsoft.conf", "/home/p/.alsoftrc",
                                        "/cfg/alsoft.conf"}));
}

}  // namespace
}  // namespace platform
