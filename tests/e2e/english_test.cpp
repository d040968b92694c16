// A whole game in English through the real program in a pseudo-terminal:
// `--lang=en` gives the English menus, readouts, texts, ending and final
// readout, and the trace it leaves replays in English.
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program_test.h"
#include "support/scratch_folder.h"
#include "terminal_player.h"

namespace e2e {
namespace {

constexpr const char* kEnglish = "hangok/en/";

// The English number clips joined in order, as the game joins them.
Audio joinedClips(std::initializer_list<const char*> clips) {
    Audio joined;
    for (const char* clip : clips) {
        const Audio part = audioOf(std::filesystem::path(VAKSOTET_SOURCE_DIR) / kEnglish / "szamok" / clip);
        joined.sampleRate = part.sampleRate;
        joined.channels = part.channels;
        joined.samples.insert(joined.samples.end(), part.samples.begin(), part.samples.end());
    }
    return joined;
}

class EnglishGame : public ProgramTest {
protected:
    test_support::ScratchFolder scratch;
};

TEST_F(EnglishGame, AWholeGameIsSpokenAndPrintedInEnglishAndReplaysInEnglish) {
    std::vector<std::string> arguments = skipJingle();
    arguments.insert(arguments.begin(), "--lang=en");
    ProgramRun run(launch(arguments));
    ASSERT_TRUE(shows(run, "lang en"));

    // The menu: its chime and items are the English twins; the music is shared.
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/en/menu.wav"));
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/zene/menuzene.mp3"));
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/en/menu/ujjatek.wav"));
    run.type(keys::downCsi);
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/en/menu/hangszoroteszt.wav"));
    run.type(keys::upCsi);
    ASSERT_TRUE(enterGame(run, kEnglish));

    // A readout in English words, printed as its number; F1 prints "Help".
    run.type("e");
    ASSERT_TRUE(shows(run, "PlaySound szamok.wav async"));
    ASSERT_TRUE(shows(run, "out 3\\n"));
    EXPECT_TRUE(sameAudio(audioOf(run.workDir() / "szamok.wav"), joinedClips({"3.wav"})));
    run.type(keys::f1);
    ASSERT_TRUE(shows(run, "out Help\\n"));
    run.type(keys::esc);
    ASSERT_TRUE(shows(run, "key 27"));

    // The whole game to its good ending.
    TerminalPlayer player(run, {.kills = TerminalPlayer::kWholeGame, .spoken = kEnglish});
    ASSERT_TRUE(player.play());
    EXPECT_EQ(player.result(), "out Congratulations! The game is over! You scored 624 points. You have 3 lives "
                               "left. You killed 121 monsters!\\n");

    // The final readout: each number in English, then its English caption.
    for (const char* line : {"PlaySound szamok.wav sync", "play2D szornymotor hangok/en/pontodlett.wav",
                             "PlaySound szamok.wav sync", "play2D szornymotor hangok/en/eletedmaradt.wav",
                             "PlaySound szamok.wav sync", "play2D szornymotor hangok/en/szornyetoltelmeg.wav",
                             "PlaySound hangok/en/gratulalok.wav sync", "play2D zenemotor hangok/en/menu/ujjatek.wav"})
        ASSERT_TRUE(shows(run, line, TerminalPlayer::kWholeGameTime));
    EXPECT_TRUE(sameAudio(audioOf(run.workDir() / "szamok.wav"),
                          joinedClips({"1.wav", "100.wav", "20.wav", "1.wav"})))
        << "the last number spoken: 121 monsters";

    run.type(keys::upCsi);
    ASSERT_TRUE(shows(run, "play2D zenemotor hangok/en/menu/kilepes.wav"));
    run.type(keys::enter);
    const std::optional<int> status = run.awaitExit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << run.report();

    // Nothing Hungarian was spoken.
    run.trace().refresh();
    for (const char* hungarian : {"play2D zenemotor hangok/menu", "play2D effektmotor hangok/kodker",
                                  "play2D effektmotor hangok/kfegyvermegvan", "play2D szornymotor hangok/kfegyvervesz",
                                  "play2D szornymotor hangok/pontodlett", "PlaySound hangok/gratulalok",
                                  "play2D intromotor hangok/zene/intro", "out Gratulalok"})
        EXPECT_EQ(run.trace().count(hungarian), 0u) << hungarian;

    // The replay reads the language from the trace and asks for the same twins.
    const std::filesystem::path trace = scratch / "english.trace";
    std::filesystem::copy_file(run.traceFile(), trace);
    Launch how = launch({"--replay", trace.string(), "--fast"});
    ProgramRun replay(how);
    const std::optional<int> replayed = replay.awaitExit(TerminalPlayer::kWholeGameTime);
    ASSERT_TRUE(replayed && WIFEXITED(*replayed)) << replay.report();
    EXPECT_EQ(WEXITSTATUS(*replayed), 0) << ProgramRun::printable(replay.settledScreen());
    EXPECT_NE(replay.settledScreen().find("no difference"), std::string::npos)
        << ProgramRun::printable(replay.settledScreen());
}

// The language is a whole-line choice: a bad one is refused before anything starts.
TEST_F(EnglishGame, ABadLanguageIsOneLineAndStatusTwo) {
    Launch how = launch({"--lang=de"});
    how.traced = false;
    ProgramRun run(how);
    const std::optional<int> status = run.awaitExit();
    ASSERT_TRUE(status && WIFEXITED(*status)) << run.report();
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    const std::string screen = run.settledScreen();
    EXPECT_NE(screen.find("invalid value 'de' for --lang (allowed: hu, en)"), std::string::npos)
        << ProgramRun::printable(screen);
}

}  // namespace
}  // namespace e2e
