// Whole games won by ear: the ear player hears only the mix and reads only
// the screen, and must break the crystal with HRTF off and on.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "ear/ear_game.h"
#include "ear/ear_player.h"

namespace {

using namespace ear;
using platform::HrtfMode;

const Memory& memory() {
    static const Memory learnt("hangok");
    return learnt;
}

struct Game {
    HrtfMode hrtf;
    std::time_t seed;
};
void PrintTo(const Game& game, std::ostream* out) {
    *out << "HRTF " << (game.hrtf == HrtfMode::on ? "on" : "off") << ", seed " << game.seed;
}

class WonByEar : public ::testing::TestWithParam<Game> {};

TEST_P(WonByEar, FromTheMainMenuToTheCrystalBroken) {
    Table table;
    table.hrtf = GetParam().hrtf;
    table.seed = GetParam().seed;
    EarPlayer player(memory());
    const Account account = playWith(player, table);
    ASSERT_TRUE(account.error.empty()) << account.error;
    EXPECT_EQ(account.hrtf, table.hrtf == HrtfMode::on);
    EXPECT_TRUE(account.goodEnding) << describe(account) << player.diary();
    EXPECT_EQ(account.killed, 121) << describe(account);
    // Its hands are a person's: no right key sooner than a reaction after the growl began.
    ASSERT_FALSE(account.reactionsMs.empty());
    EXPECT_GE(*std::min_element(account.reactionsMs.begin(), account.reactionsMs.end()), kReactionMs)
        << describe(account);
    RecordProperty("account", describe(account));
    std::printf("%s\n", describe(account).c_str());
}

INSTANTIATE_TEST_SUITE_P(HrtfOffAndOn, WonByEar,
                         ::testing::Values(Game{HrtfMode::off, 1'700'000'000}, Game{HrtfMode::on, 1'700'003'000}),
                         [](const auto& info) { return info.param.hrtf == HrtfMode::on ? "HrtfOn" : "HrtfOff"; });

// A browser's output drops out for a moment when the computer is too busy to
// feed it. That silence is not the music's quiet: learnt as the quiet, it
// made the music itself a monster behind, and the player stood turning for
// ever; over the menu's first item, the player waited for it for ever. It
// plays on through dropouts as often as a loaded machine gives them.
struct Dropouts {
    const char* name;
    int everyMs;
    int lengthMs;
};
void PrintTo(const Dropouts& dropouts, std::ostream* out) { *out << dropouts.name; }

class ThroughDropouts : public ::testing::TestWithParam<Dropouts> {};

TEST_P(ThroughDropouts, EveryMonsterMetIsKilledAndTheWalkGoesOn) {
    Table table;
    table.dropoutEveryMs = GetParam().everyMs;
    table.dropoutMs = GetParam().lengthMs;
    table.giveUpAfterMs = 3 * 60 * 1000;
    EarPlayer player(memory());
    const Account account = playWith(player, table);
    ASSERT_TRUE(account.error.empty()) << account.error;
    EXPECT_EQ(account.killed, account.met) << describe(account) << player.diary();
    // A walk that goes on meets a monster every few seconds.
    EXPECT_GE(account.killed, 15) << describe(account) << player.diary();
}

INSTANTIATE_TEST_SUITE_P(BusyBrowser, ThroughDropouts,
                         ::testing::Values(Dropouts{"Storm50MsIn300", 300, 50}, Dropouts{"Long100MsEachSecond", 1000, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// It hears and does not guess: with a cue taken away it loses. With the growl
// silent it cannot tell that a monster has come unless the radar says it is
// ahead; with the growl in the middle whatever its side, it cannot tell which
// way to turn.
struct Fault {
    const char* name;
    Table table;
};
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

Table growlSilenced() {
    Table table;
    table.silenced = [](const std::string& file) { return file == "hangok/szorny.wav"; };
    return table;
}

Table growlCentred() {
    Table table;
    table.monsterCentred = true;
    return table;
}

class LostWithoutACue : public ::testing::TestWithParam<Fault> {};

TEST_P(LostWithoutACue, EveryLifeGoesAndTheCrystalStands) {
    EarPlayer player(memory());
    const Account account = playWith(player, GetParam().table);
    ASSERT_TRUE(account.error.empty()) << account.error;
    EXPECT_TRUE(account.ended) << describe(account);
    EXPECT_FALSE(account.goodEnding) << describe(account);
    EXPECT_EQ(account.livesLost, 3) << describe(account);
    // Only the monsters met ahead, where the radar sounds at once, can be killed.
    EXPECT_LT(account.killed, account.met) << describe(account);
}

INSTANTIATE_TEST_SUITE_P(CueTakenAway, LostWithoutACue,
                         ::testing::Values(Fault{"GrowlSilent", growlSilenced()}, Fault{"GrowlCentred", growlCentred()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
