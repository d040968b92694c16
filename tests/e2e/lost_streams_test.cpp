// The program started or played by a careless shell: standard input closed,
// an output whose reader goes away, an input that ends in the middle of a
// timed wait. Each ends the game cleanly with status 0.
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "program_test.h"

namespace e2e {
namespace {

using LostStreamsTest = ProgramTest;

::testing::AssertionResult exitedWithZero(ProgramRun& run, Millis timeout = kPatience) {
    std::optional<int> status = run.awaitExit(timeout);
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run.report();
}

// `vaksotet … <&-`: were the first file it opens given descriptor 0, it would
// read that recording's bytes as keys (and, with the trace on, the trace's).
TEST_F(LostStreamsTest, ClosedInputReadsNoKeyPrintsNothingAndEndsAtOnce) {
    for (bool traced : {false, true}) {
        SCOPED_TRACE(traced ? "traced" : "not traced");
        Launch closed = launch();
        closed.inputClosed = true;
        closed.traced = traced;
        ProgramRun run(closed);
        EXPECT_TRUE(exitedWithZero(run));
        EXPECT_EQ(run.settledScreen(), "") << run.report();
        EXPECT_EQ(run.trace().count("key "), 0u) << run.report();
        if (traced) {
            EXPECT_EQ(run.trace().count("drop zenemotor"), 1u) << run.report();
        }
    }
}

// `vaksotet … | head -c 1`: the screen's text goes on failing to be written;
// the game goes on by ear and ends as usual.
TEST_F(LostStreamsTest, OutputWhoseReaderHasGoneIsNoReasonToStop) {
    Launch headC1 = launch();
    headC1.outputToPipe = true;
    headC1.outputReaderLeaves = true;
    ProgramRun run(headC1);
    ASSERT_TRUE(enterGame(run));

    for (std::string_view key : {"p", "e", "t"}) {
        run.type(key);
        ASSERT_TRUE(shows(run, "out ")) << "the readout of " << key;
        std::this_thread::sleep_for(Millis(1000));
    }
    ASSERT_TRUE(run.running()) << run.report();
    EXPECT_EQ(run.pipedOutput(), "0") << "its first byte reached the reader";

    ASSERT_TRUE(leaveThroughThePauseMenu(run));
    EXPECT_TRUE(exitedWithZero(run));
    EXPECT_EQ(sttyG(run.terminalModes()), sttyG(run.modesAtStart()));
}

// The intro polls for its Enter once a second for 38 seconds. Keys read
// before the end are played out in order; then there is none to wait for.
TEST_F(LostStreamsTest, EndOfInputDuringATimedWaitEndsTheGameWithinASecond) {
    Launch piped = launch();
    piped.inputFromPipe = true;
    ProgramRun run(piped);
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/ujjatek.wav"));
    run.type("\rab");
    ASSERT_TRUE(shows(run, "key 13"));
    ASSERT_TRUE(shows(run, "play2D intromotor hangok/zene/intro.mp3"));
    run.closeInput();

    auto a = run.await("key 97");
    auto b = run.await("key 98");
    EXPECT_TRUE(a && b) << "keys read before the end are played out in order\n" << run.report();
    EXPECT_TRUE(exitedWithZero(run, Millis(8000))) << "the intro's 38 seconds were played out";
    EXPECT_EQ(run.trace().count("drop intromotor"), 1u) << run.report();
    EXPECT_EQ(run.trace().count("play2D zenemotor hangok/zene/jatekzene.mp3"), 0u) << run.report();
}

}  // namespace
}  // namespace e2e
