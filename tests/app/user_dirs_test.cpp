/*
 * Tests how the base state and config folders are chosen from an injected environment lookup.
 * stateHome and configHome take XDG_STATE_HOME and XDG_CONFIG_HOME when those are absolute paths.
 * Otherwise they fall back to .local/state and .config under the home folder, and homeFolder still
 * gives an absolute path when HOME is unset.
 */
#include "app/user_dirs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The lambda captures the map by copy, so the c_str pointers it returns stay valid as long as the
// environment lives. A missing variable gives nullptr.
app::Environment environmentOf(const std::map<std::string, std::string>& variables) {
    return [variables](const char* name) -> const char* {
        auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

// An empty value and a relative value such as "rel/cfg" are both ignored in favour of the
// HOME-based defaults.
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
    for (const auto& c : cases) {
        const auto environment = environmentOf(c.variables);
        EXPECT_EQ(app::stateHome(environment), c.state);
        EXPECT_EQ(app::configHome(environment), c.config);
    }
}

// With no variables set at all, homeFolder must still return an absolute path, and stateHome
// builds on it.
TEST(UserDirsTest, WithoutHomeTheUsersHomeFolderIsAskedFor) {
    const auto home = app::homeFolder(environmentOf({}));
    EXPECT_TRUE(home.is_absolute()) << "the password database knows the user running the tests";
    EXPECT_EQ(app::stateHome(environmentOf({})), home / ".local/state");
}

}  // namespace
