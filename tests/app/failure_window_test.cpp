/*
 * Tests for app::FailureWindow over a scripted machine. sayingPressAKey appends the close prompt
 * to the last line of a text. After a sound engine fails to start, the window adds that prompt to
 * the console line, while lines from a game whose sound starts pass through unchanged. The
 * parameterised test runs a game in both languages through a TracePlatform over the window.
 */
#include "app/failure_window.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "game/game.h"
#include "platform/trace.h"
#include "support/scripted_platform.h"

namespace {

TEST(PressAKey, IsSaidAtTheEndOfTheLastLineBeforeItsBreak) {
    struct Case {
        std::string lines, said;
    };
    // The prompt goes after the last line's text and before its final break, and earlier lines are
    // left as they are. Text that already ends in a full stop gets no second one, and text without
    // a break gets the prompt at its very end.
    const Case cases[] = {
        {"vaksotet: no device\n", "vaksotet: no device. Press a key to close this window.\n"},
        {"vaksotet: bad option\nTry 'vaksotet --help'\n",
         "vaksotet: bad option\nTry 'vaksotet --help'. Press a key to close this window.\n"},
        {"Ended.\n", "Ended. Press a key to close this window.\n"},
        {"no break", "no break. Press a key to close this window."},
    };
    for (const Case& c : cases) EXPECT_EQ(app::sayingPressAKey(c.lines, app::kPressAKey), c.said) << c.lines;
}

class FailureWindowTest : public ::testing::TestWithParam<speech::Language> {};

// The screen gets the key to press; the trace above keeps the game's own line.
TEST_P(FailureWindowTest, TheGamesSoundFailureLineSaysHowToCloseTheWindow) {
    const speech::Language language = GetParam();
    scripted::VirtualMachine machine;
    // Making "zenemotor" fail to create drives the game into its sound failure line.
    machine.failingEngines.emplace("zenemotor");
    app::FailureWindow window(machine, app::pressAKeyIn(language));
    std::ostringstream trace;
    {
        // The clock always reads 0. The inner scope ends the traced platform before the checks
        // below.
        platform::TracePlatform traced(window, trace, [] { return 0LL; });
        EXPECT_EQ(game::Game(traced, language).run(1), 0);
    }
    const std::string line = language == speech::Language::en ? "Could not initialise the sound"
                                                              : "Nem sikerült inicializalni a hangot";
    const std::string press = language == speech::Language::en ? "Press a key to close this window."
                                                                : "Nyomj meg egy billentyűt az ablak bezárásához.";
    EXPECT_EQ(machine.console, line + ". " + press + "\n");
    EXPECT_TRUE(window.told());
    // The trace records the line as the game wrote it, with its break escaped as \n and without
    // the prompt, which only the console shows.
    EXPECT_NE(trace.str().find("out " + line + "\\n\n"), std::string::npos) << trace.str();
    EXPECT_EQ(trace.str().find(press), std::string::npos) << trace.str();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, FailureWindowTest,
                         ::testing::Values(speech::Language::hu, speech::Language::en));

TEST(FailureWindow, LinesOfAGameWithSoundPassAsTheyAre) {
    scripted::VirtualMachine machine;
    app::FailureWindow window(machine, app::kPressAKey);
    // A successful engine leaves told() false, and written lines reach the console exactly as
    // given.
    auto engine = window.createSoundEngine("zenemotor");
    ASSERT_NE(engine, nullptr);
    window.write("Sugo\n");
    EXPECT_EQ(machine.console, "Sugo\n");
    EXPECT_FALSE(window.told());
}

}  // namespace
