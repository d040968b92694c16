// The pause menu that Esc opens in the step loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "support/game_script.h"
#include "support/number_clips.h"
#include "support/scripted_platform.h"

namespace {

using namespace scripted;

// Item names are spoken from this folder. spokenItems cuts the folder off. The menu's own opening
// sound, hangok/menu.wav, does not begin with it, so it is never counted as an item.
constexpr const char* kPrefix = "play2D zenemotor hangok/menu/";

// The items spoken after the menu opened ("visszaajatekhoz", "sugo", ...).
std::vector<std::string> spokenItems(const TraceLog& log) {
    // Takes each entry that starts with the prefix and keeps the text up to ".wav", so "play2D
    // zenemotor hangok/menu/sugo.wav looped=0 tracked=0" gives "sugo".
    std::vector<std::string> items;
    const std::string prefix = kPrefix;
    for (const std::string& entry : log.startingWith(prefix))
        items.push_back(entry.substr(prefix.size(), entry.find(".wav") - prefix.size()));
    return items;
}

class PauseMenu : public ::testing::Test {
protected:
    PauseMenu() {
        startGame(machine);
        machine.randValues({19, 199});  // no monster and no call for the first steps
    }
    // Key 27 is Esc's code, so this is everything after the first Esc was read.
    TraceLog menuLog() { return machine.log().after("key 27"); }

    // Declared before machine, so it is built first and destroyed last.
    NumberClipsDirectory clips;
    ScriptedPlatform machine;
};

TEST_F(PauseMenu, OpensWithItsSoundAndSpeaksTheFirstItemHalfASecondLater) {
    machine.press({kEsc});
    runProgram(machine, game::kRestartMarker);
    const TraceLog log = menuLog();
    ASSERT_GE(log.lines().size(), 2u) << log;
    EXPECT_EQ(log.lines()[0].entry, "play2D zenemotor hangok/menu.wav looped=0 tracked=0");
    EXPECT_EQ(log.lines()[1].entry, "play2D zenemotor hangok/menu/visszaajatekhoz.wav looped=0 tracked=0");
    EXPECT_EQ(log.lines()[1].ms - log.lines()[0].ms, 500);
}

TEST_F(PauseMenu, ArrowsWrapAroundAndOtherKeysSpeakTheItemAgain) {
    // Up from the first of the four items wraps to kilepes, and Down from there wraps back to
    // visszaajatekhoz; Down again reaches sugo. After that, p, Space, Left and a 27 behind the 224
    // prefix each only repeat sugo, so a prefixed 27 does not close the menu.
    machine.press({kEsc, kUp, kDown, kDown, key('p'), kSpace, kLeft, {224, 27}});
    runProgram(machine, game::kRestartMarker);
    EXPECT_EQ(spokenItems(menuLog()), (std::vector<std::string>{"visszaajatekhoz", "kilepes", "visszaajatekhoz",
                                                                 "sugo", "sugo", "sugo", "sugo", "sugo"}));
}

TEST_F(PauseMenu, EscOnAnyItemGoesBackWithoutSpeaking) {
    // Two Downs reach keszito. Esc then closes the menu at once, without playing keszito.mp3, and
    // the e after it is read by the step loop as the lives readout.
    machine.press({kEsc, kDown, kDown, kEsc, key('e')});
    runProgram(machine, game::kRestartMarker);
    const TraceLog log = menuLog();
    EXPECT_EQ(spokenItems(log), (std::vector<std::string>{"visszaajatekhoz", "sugo", "keszito"}));
    EXPECT_TRUE(log.inOrder({"play2D zenemotor hangok/menu/keszito.wav", "key 27", "key 101", "out 3\\n"})) << log;
    EXPECT_FALSE(log.has("play2D zenemotor hangok/keszito.mp3"));
}

TEST_F(PauseMenu, GoingBackWithAnEmptyMagazineDoesNotReload) {
    for (int shot = 0; shot < 10; ++shot) machine.press({kSpace});
    // Ten shots empty the magazine. Enter on the first item and then Esc, Esc (open, close) return
    // to the game each time, and g reads the empty magazine as 0 with no reload on the way.
    machine.press({kEsc, kEnter, kEsc, kEsc, key('g')});
    runProgram(machine, game::kRestartMarker);
    const TraceLog log = machine.log();
    EXPECT_EQ(log.count("play2D effektmotor hangok/loves.wav"), 10);
    EXPECT_FALSE(log.has("play2D effektmotor hangok/toltes.wav")) << log;
    EXPECT_EQ(machine.console(), "0\n");
}

struct WaitingItem {
    // Down presses from the first item to the one under test.
    int downs;
    const char* recording;
    const char* name;
    // Gap between the recording's start and the item being spoken again.
    long long ms;
};

class PauseMenuWaitingItem : public PauseMenu, public ::testing::WithParamInterface<WaitingItem> {};

TEST_P(PauseMenuWaitingItem, PlaysItsRecordingAndSpeaksTheItemAgainAfterItsSleep) {
    machine.press({kEsc});
    for (int i = 0; i < GetParam().downs; ++i) machine.press({kDown});
    machine.press({kEnter});
    runProgram(machine, game::kRestartMarker);
    const TraceLog log = menuLog().after("key 13");
    ASSERT_GE(log.lines().size(), 2u) << log;
    EXPECT_EQ(log.lines()[0].entry, std::string("play2D zenemotor ") + GetParam().recording + " looped=0 tracked=0");
    EXPECT_EQ(log.lines()[1].entry, std::string(kPrefix) + GetParam().name + ".wav looped=0 tracked=0");
    EXPECT_EQ(log.lines()[1].ms - log.lines()[0].ms, GetParam().ms);
}

INSTANTIATE_TEST_SUITE_P(Items, PauseMenuWaitingItem,
                         ::testing::Values(WaitingItem{1, "hangok/sugo.mp3", "sugo", 7000},
                                           WaitingItem{2, "hangok/keszito.mp3", "keszito", 18000}));

TEST_F(PauseMenu, KeysPressedDuringTheCreditsAreReadAfterwards) {
    machine.press({kEsc, kDown, kDown, kEnter});
    // Falls due within the 18000 ms the credits take. It is not lost: it is read after keszito is
    // spoken again and moves on to kilepes.
    machine.pressAt(machine.now() + 5000, {kDown});
    runProgram(machine, game::kRestartMarker);
    EXPECT_EQ(spokenItems(menuLog()),
              (std::vector<std::string>{"visszaajatekhoz", "sugo", "keszito", "keszito", "kilepes"}));
}

TEST_F(PauseMenu, EnterOnTheFirstItemGoesBack) {
    // Enter on visszaajatekhoz closes the menu without speaking again, and the Up after it takes a
    // step.
    machine.press({kEsc, kEnter, kUp});
    runProgram(machine, game::kRestartMarker);
    const TraceLog log = menuLog();
    EXPECT_EQ(spokenItems(log), (std::vector<std::string>{"visszaajatekhoz"}));
    EXPECT_TRUE(log.has("play2D effektmotor hangok/lepes.wav")) << log;
}

TEST_F(PauseMenu, ExitReleasesEffectsMonsterAndMusicEnginesInOrderAndEnds) {
    // Up wraps to kilepes, and Enter there ends the program with 0 before the last Up is read.
    machine.press({kEsc, kUp, kEnter, kUp});
    EXPECT_EQ(runProgram(machine, game::kRestartMarker), 0);
    const TraceLog log = menuLog();
    EXPECT_TRUE(log.inOrder({"play2D zenemotor hangok/menu/kilepes.wav", "key 13", "drop effektmotor",
                             "drop szornymotor", "drop zenemotor"}))
        << log;
    EXPECT_FALSE(log.after("key 13").has("key")) << log;  // the last Up is never read
    EXPECT_TRUE(machine.keysLeft());
    EXPECT_EQ(machine.liveEngines(), 0);
}

}  // namespace
