// The Windows program under Wine in a terminal, played with the keys as a
// player types them: the menus, a whole game won and one lost, and Ctrl+C.
// The trace says what the game did, as in the Linux program's own tests.
#include <sys/wait.h>

#include <string>
#include <string_view>

#include "e2e/terminal_player.h"
#include "wine_program_test.h"

namespace wine {
namespace {

using e2e::Millis;
using e2e::ProgramRun;
using e2e::TerminalPlayer;
namespace keys = e2e::keys;

class WineTerminalTest : public WineProgramTest {
protected:
    static void playToTheEnd(ProgramRun& run, TerminalPlayer::Plan plan, const std::string& result);
};

::testing::AssertionResult exitedWithZero(ProgramRun& run, Millis patience = e2e::kPatience) {
    const std::optional<int> status = run.awaitExit(patience);
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run.report();
}

// Wine's console, a process of its own, gives the terminal back as it ends,
// a moment after the program.
::testing::AssertionResult sameModesAsAtStart(ProgramRun& run) {
    const std::string before = e2e::sttyG(run.modesAtStart());
    run.awaitModes([&](const termios& modes) { return e2e::sttyG(modes) == before; }, Millis(3000));
    const std::string after = e2e::sttyG(run.terminalModes());
    if (before == after) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "modes before " << before << "\n           after " << after;
}

TEST_F(WineTerminalTest, MenuArrowsInBothSpellingsMoveAndWrapAndEnterReachesTheItem) {
    ProgramRun run(underWine());
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/ujjatek.wav"));

    ASSERT_TRUE(arrowsGoRoundTheMainMenu(run));
    ASSERT_TRUE(pressed(run, {{keys::downCsi, {224, 80}, "play2D zenemotor hangok/menu/hangszoroteszt.wav"}}));

    // The speaker test plays, then the menu names its item again.
    run.type(keys::enter);
    ASSERT_TRUE(shows(run, "key 13"));
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/hangszoroteszt.mp3"));
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/hangszoroteszt.wav", Millis(15000)));

    // A letter is no arrow: the item is named again and stays.
    run.type("p");
    ASSERT_TRUE(shows(run, "key 112"));
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/hangszoroteszt.wav"));

    for (int up = 0; up < 2; ++up) {
        run.type(keys::upCsi);
        ASSERT_TRUE(shows(run, "key 72"));
    }
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/kilepes.wav"));
    run.type(keys::enter);
    ASSERT_TRUE(shows(run, "key 13"));
    ASSERT_TRUE(shows(run, "drop zenemotor"));
    EXPECT_TRUE(exitedWithZero(run));
    EXPECT_EQ(run.trace().count("create effektmotor"), 0u) << "no game was started";
    EXPECT_EQ(visibleText(run.settledScreen()), "") << "keys are not echoed and the menu prints nothing";
    EXPECT_TRUE(sameModesAsAtStart(run));
}

// The pause menu, F1's help line and the life code's prompt, in a game.
TEST_F(WineTerminalTest, InAGameF1DeleteAndThePauseMenuAnswerAndItsExitEnds) {
    ProgramRun run(underWine());
    ASSERT_TRUE(enterGame(run));

    ASSERT_TRUE(helpThenCodePrompt(run));
    run.type("|bonuszvit|\r");
    ASSERT_TRUE(shows(run, "word |bonuszvit|"));
    ASSERT_TRUE(shows(run, "play2D effektmotor hangok/kodelfogadva.wav"));

    run.type("e");  // the lives: three and the code's one
    ASSERT_TRUE(shows(run, "key 101"));
    ASSERT_TRUE(shows(run, "out 4"));

    run.type(keys::esc);
    ASSERT_TRUE(shows(run, "key 27"));
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/visszaajatekhoz.wav"));
    run.type(keys::upCsi);
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/kilepes.wav"));
    run.type(keys::enter);
    for (const char* engine : {"effektmotor", "szornymotor", "zenemotor"})
        ASSERT_TRUE(shows(run, std::string("drop ") + engine));
    EXPECT_TRUE(exitedWithZero(run));
    EXPECT_TRUE(sameModesAsAtStart(run));

    const std::string screen = shownAsOneLine(run.settledScreen());
    for (const char* line : {"Sugo", "Enter code", "|bonuszvit|", "4"})
        EXPECT_NE(screen.find(line), std::string::npos) << line << " in " << ProgramRun::printable(screen);
}

TEST_F(WineTerminalTest, CtrlCInAGameEndsTheProgramWithTheTerminalAsItWas) {
    ProgramRun run(underWine());
    ASSERT_TRUE(enterGame(run));
    ASSERT_TRUE(e2e::isRaw(run.terminalModes())) << "a game reads single keys without echo";

    run.type(keys::ctrlC);
    const std::optional<int> status = run.awaitExit();
    ASSERT_TRUE(status) << "the program did not end\n" << run.report();
    // STATUS_CONTROL_C_EXIT, as Windows ends a program on Ctrl+C; Wine hands its low byte on.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0x3a) << run.report();
    EXPECT_EQ(run.trace().count("drop zenemotor"), 0u) << "not a way out of the game's own\n" << run.report();
    EXPECT_TRUE(sameModesAsAtStart(run));
}

// Played to the end as the Linux program's whole game is, then back in the
// main menu and out through its exit.
void WineTerminalTest::playToTheEnd(ProgramRun& run, TerminalPlayer::Plan plan, const std::string& result) {
    TerminalPlayer player(run, plan);
    ASSERT_TRUE(player.play());
    EXPECT_EQ(player.result(), "out " + result + "\\n");
    EXPECT_NE(shownAsOneLine(run.settledScreen()).find(result), std::string::npos)
        << "the result on the screen: " << ProgramRun::printable(visibleText(run.screen()));
    run.type(keys::upCsi);
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/kilepes.wav"));
    run.type(keys::enter);
    EXPECT_TRUE(exitedWithZero(run));
    EXPECT_TRUE(sameModesAsAtStart(run));
}

TEST_F(WineTerminalTest, AWholeGameWonAtTheKeysEndsWith624Points) {
    ProgramRun run(underWine());
    ASSERT_TRUE(enterGame(run));
    playToTheEnd(run, {.kills = TerminalPlayer::kWholeGame},
                 "Gratulalok! A jateknak vege! 624 pontod lett. 3 eleted maradt. 121 szornyet oltel meg!");
}

// Every monster's time runs out: each takes a life, the last the game.
TEST_F(WineTerminalTest, AGameLostWithoutAShotEndsWithNoPoints) {
    ProgramRun run(underWine());
    ASSERT_TRUE(enterGame(run));
    playToTheEnd(run, {.kills = 0, .thenLosesEveryLife = true},
                 "Sajnalom, a jateknak vege! 0 pontod lett. 0 eleted maradt. 0 szornyet oltel meg!");
}

}  // namespace
}  // namespace wine
