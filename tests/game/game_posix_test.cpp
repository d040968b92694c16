// The start-up's sweep of what games killed while saving left behind: a
// process of our own that has ended names the stale temporary file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/game.h"
#include "support/game_script.h"
#include "support/scripted_platform.h"

using namespace scripted;

namespace {

TEST(StartUp, TemporaryFilesOfGamesKilledWhileSavingANumberAreRemoved) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The tests run where the game keeps "szamok.wav".
    const std::string stale = "szamok.wav." + std::to_string(child) + ".0.tmp";
    { std::ofstream(stale) << "half a number"; }
    ASSERT_TRUE(std::filesystem::exists(stale));

    ScriptedPlatform machine;
    runProgram(machine, game::kRestartMarker);
    EXPECT_FALSE(std::filesystem::exists(stale));
    std::filesystem::remove(stale);
}

}  // namespace
