// Keys that come faster than the game takes them: a burst of arrows in a
// fight, a code typed ahead of its prompt, the keypad in application mode.
#include <string>
#include <vector>

#include "platform/trace_lines.h"
#include "program_test.h"

namespace e2e {
namespace {

using KeyBurstsTest = ProgramTest;

// Each of the 200 right arrows, sent as "\x1b[C" in one write, must be reported as the two codes
// 224 and 77, for 400 codes in order.
TEST_F(KeyBurstsTest, TwoHundredArrowsInAFightArriveAsFourHundredCodes) {
    ProgramRun run(launch());
    ASSERT_TRUE(enterGame(run));
    ASSERT_TRUE(walkIntoAFight(run));

    std::string burst;
    for (int i = 0; i < 200; ++i) burst += "\x1b[C";
    run.type(burst);
    std::vector<int> codes;
    // Each await takes the next "key " line, so the codes are collected in the order the game read
    // them.
    for (int i = 0; i < 400; ++i) {
        auto key = run.await("key ");
        ASSERT_TRUE(key) << "after " << codes.size() << " codes\n" << run.report();
        const auto code = platform::trace_lines::Key::parse(key->text);
        ASSERT_TRUE(code) << key->text;
        codes.push_back(code->code);
    }
    std::vector<int> expected;
    for (int i = 0; i < 200; ++i) expected.insert(expected.end(), {224, 77});
    EXPECT_EQ(codes, expected);
    // No lone 27 means no escape sequence was split within the burst, and no pause menu was
    // opened.
    EXPECT_EQ(run.trace().count("key 27"), 0u);
    EXPECT_EQ(run.trace().count("play2D zenemotor hangok/menu/visszaajatekhoz.wav"), 0u) << "no pause menu";
}

TEST_F(KeyBurstsTest, ACodeTypedAheadOfItsPromptIsTaken) {
    ProgramRun run(launch());
    ASSERT_TRUE(enterGame(run));

    // F1, Delete and the code are written all at once, before the prompt appears. The game must
    // still print the prompt and take the word.
    run.type(std::string(keys::f1) + std::string(keys::del) + "|bonuszvit|\r");
    ASSERT_TRUE(shows(run, "out Enter code"));
    ASSERT_TRUE(shows(run, "word |bonuszvit|"));
    ASSERT_TRUE(shows(run, "play2D effektmotor hangok/kodelfogadva.wav"));
    // After the word, single keys must be read raw again, before "e" prints the lives.
    ASSERT_TRUE(run.awaitModes(isRaw)) << "single keys are read without echo again";
    run.type("e");
    ASSERT_TRUE(shows(run, "out 4"));
}

TEST_F(KeyBurstsTest, TheKeypadInApplicationModeGivesItsDigitsAndEnter) {
    ProgramRun run(launch());
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/menu/ujjatek.wav"));
    // "\x1bOM" from the keypad in application mode must arrive as Enter, code 13.
    run.type("\x1bOM");  // the keypad's Enter starts a game
    ASSERT_TRUE(shows(run, "key 13"));
    ASSERT_TRUE(shows(run, "play2D intromotor hangok/zene/intro.mp3"));
    run.type("\x1bOM");
    ASSERT_TRUE(shows(run, "drop intromotor"));
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/zene/jatekzene.mp3"));
    // "\x1bOq" must arrive as the digit 1, code 49, which selects the first weapon.
    run.type("\x1bOq");  // the keypad's 1 chooses the first weapon
    ASSERT_TRUE(shows(run, "key 49"));
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/fegyvervaltas.wav"));
}

}  // namespace
}  // namespace e2e
