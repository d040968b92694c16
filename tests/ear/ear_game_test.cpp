// Whole games won by ear: the ear player hears only the mix and reads only
// the screen, and must break the crystal with HRTF off and on.
#include <gtest/gtest.h>

#include "ear/ear_game.h"
#include "ear/ear_player.h"
#include "support/scripted_platform.h"

namespace {

using namespace ear;
using platform::HrtfMode;

// The ear player needs the game's true timing: a monster gives 37.5 s at the
// first level, not 2.4 s, only when a tick lasts a 64th of a second.
bool machineKeepsTheGrid() {
    scripted::ScriptedPlatform machine;
    machine.sleep(1);
    return machine.now() >= 15;
}

const Memory& memory() {
    static const Memory learnt("hangok");
    return learnt;
}

struct Game {
    HrtfMode hrtf;
    std::time_t seed;
};

class WonByEar : public ::testing::TestWithParam<Game> {};

TEST_P(WonByEar, FromTheMainMenuToTheCrystalBroken) {
    if (!machineKeepsTheGrid()) GTEST_SKIP() << "the virtual machine's sleep is not on the 64 Hz grid";
    Table table;
    table.hrtf = GetParam().hrtf;
    table.seed = GetParam().seed;
    EarPlayer player(memory());
    const Account account = playWith(player, table);
    ASSERT_TRUE(account.error.empty()) << account.error;
    EXPECT_EQ(account.hrtf, table.hrtf == HrtfMode::on);
    EXPECT_TRUE(account.goodEnding) << describe(account) << player.diary();
    EXPECT_EQ(account.killed, 121) << describe(account);
    RecordProperty("account", describe(account));
    std::printf("%s\n", describe(account).c_str());
}

INSTANTIATE_TEST_SUITE_P(HrtfOffAndOn, WonByEar,
                         ::testing::Values(Game{HrtfMode::off, 1'700'000'000}, Game{HrtfMode::on, 1'700'003'000}),
                         [](const auto& info) { return info.param.hrtf == HrtfMode::on ? "HrtfOn" : "HrtfOff"; });

}  // namespace
