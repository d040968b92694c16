// The main menu driven by the arrow keys' real byte sequences, in both the
// `ESC [` and the `ESC O` spelling that terminals send.
#include <sys/wait.h>

#include <string>

#include "program_test.h"

namespace e2e {
namespace {

using MainMenuTest = ProgramTest;

TEST_F(MainMenuTest, ArrowKeysInBothSpellingsMoveAndWrapAndEnterOnExitEnds) {
    ProgramRun run(launch());
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/ujjatek.wav"));

    ASSERT_TRUE(arrowsGoRoundTheMainMenu(run));
    ASSERT_TRUE(pressed(run, {{keys::upSs3, {224, 72}, "play2D zenemotor hangok/menu/kilepes.wav"}}));

    run.type(keys::enter);
    ASSERT_TRUE(shows(run, "key 13"));
    ASSERT_TRUE(shows(run, "drop zenemotor"));
    std::optional<int> status = run.awaitExit();
    ASSERT_TRUE(status) << run.report();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << run.report();
    EXPECT_EQ(run.trace().count("create effektmotor"), 0u) << "no game was started";
    EXPECT_EQ(run.settledScreen(), "") << "keys are not echoed and the menu prints nothing";
}

}  // namespace
}  // namespace e2e
