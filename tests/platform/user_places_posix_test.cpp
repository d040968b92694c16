// The per-user places on a POSIX system: the XDG base directories, and the
// home folder they default to.
#include "platform/os/user_places.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace {

// The map is copied into the lambda, so the Environment stays valid after the argument goes; a
// name not in the map reads as unset.
platform::os::Environment environmentOf(const std::map<std::string, std::string>& variables) {
    return [variables](std::string_view name) -> std::optional<std::string> {
        auto found = variables.find(std::string(name));
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

TEST(UserDirsTest, BaseDirectoriesComeFromXdgVariablesElseFromHome) {
    const struct {
        std::map<std::string, std::string> variables;
        std::string state, config;
    } cases[] = {
        {{{"HOME", "/home/anna"}}, "/home/anna/.local/state", "/home/anna/.config"},
        {{{"HOME", "/home/anna"}, {"XDG_STATE_HOME", "/s"}, {"XDG_CONFIG_HOME", "/c"}}, "/s", "/c"},
        // Empty or relative values are not taken: the defaults hold.
        {{{"HOME", "/home/anna"}, {"XDG_STATE_HOME", ""}, {"XDG_CONFIG_HOME", "rel/cfg"}},
         "/home/anna/.local/state", "/home/anna/.config"},
    };
    // Both base directories are taken from the same environment for each case.
    for (const auto& c : cases) {
        const auto environment = environmentOf(c.variables);
        EXPECT_EQ(platform::os::stateHome(environment), c.state);
        EXPECT_EQ(platform::os::configHome(environment), c.config);
    }
}

TEST(UserDirsTest, WithoutHomeTheUsersHomeFolderIsAskedFor) {
    // With no HOME at all, the folder still has to come out absolute from the system's own record
    // of the user.
    const auto home = platform::os::homeFolder(environmentOf({}));
    EXPECT_TRUE(home.is_absolute()) << "the password database knows the user running the tests";
    EXPECT_EQ(platform::os::stateHome(environmentOf({})), home / ".local/state");
    // An empty HOME counts as unset and gives the same folder.
    EXPECT_EQ(platform::os::homeFolder(environmentOf({{"HOME", ""}})), home) << "an empty HOME is no home";
    // The explanation for a missing state folder names XDG_STATE_HOME.
    EXPECT_NE(platform::os::whyNoStateHome().find("XDG_STATE_HOME"), std::string::npos);
}

}  // namespace
