// The game in English on the virtual machine: its texts are English whole
// lines, its spoken recordings the English twins, and the rest of what it
// does (music, effects, keys, timing) is the Hungarian game's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/game.h"
#include "support/game_script.h"
#include "support/number_clips.h"
#include "support/players.h"
#include "support/scripted_platform.h"

namespace {

using namespace scripted;

int runInEnglish(ScriptedPlatform& machine, int argc = 1) {
    machine.recordArgumentCount(argc);
    return game::Game(machine, speech::Language::en).run(argc);
}

// Every entry with the file names a game plays, English twins put back to the
// Hungarian names, and the console text left out.
std::vector<std::string> playedAsInHungarian(const TraceLog& log) {
    std::vector<std::string> entries;
    for (const TraceLog::Line& line : log.lines()) {
        std::string entry = line.entry;
        if (entry.starts_with("out ")) continue;
        for (std::size_t at; (at = entry.find("hangok/en/")) != std::string::npos;) entry.erase(at + 7, 3);
        entries.push_back(entry);
    }
    return entries;
}

TEST(EnglishGame, ALostGameEndsWithTheEnglishSentenceAndOtherwiseDoesWhatTheHungarianDoes) {
    const auto play = [](bool english, ScriptedPlatform& machine) {
        NumberClipsDirectory clips;
        // The readout's only number, 0, among the English clips too.
        std::filesystem::create_directories("hangok/en/szamok");
        std::filesystem::copy_file("hangok/szamok/0.wav", "hangok/en/szamok/0.wav");
        Player player(machine, PlayerPlan().games({121}).shootingUntil(0).leavingTheWeapon());
        english ? runInEnglish(machine) : runProgram(machine);
    };
    ScriptedPlatform hungarian, english;
    play(false, hungarian);
    play(true, english);
    EXPECT_EQ(english.console(),
              "Sorry, the game is over! You scored 0 points. You have 0 lives left. You killed 0 monsters!\n");
    EXPECT_EQ(hungarian.console(), "Sajnalom, a jateknak vege! 0 pontod lett. 0 eleted maradt. 0 szornyet oltel meg!\n");
    const TraceLog log = english.log();
    EXPECT_TRUE(log.has("play2D zenemotor hangok/en/menu/ujjatek.wav"));
    EXPECT_TRUE(log.has("play2D intromotor hangok/en/zene/intro.mp3"));
    EXPECT_TRUE(log.has("play2D szornymotor hangok/en/pontodlett.wav"));
    EXPECT_TRUE(log.has("PlaySound hangok/en/gratulalok.wav sync"));
    EXPECT_FALSE(log.has("play2D szornymotor hangok/zene/outro_rosszveg.mp3"));
    EXPECT_TRUE(log.has("play2D szornymotor hangok/en/zene/outro_rosszveg.mp3"));
    EXPECT_TRUE(log.has("play3D szornymotor hangok/szorny.wav")) << "effects are shared";
    EXPECT_EQ(playedAsInHungarian(log), playedAsInHungarian(hungarian.log()));
}

TEST(EnglishGame, HelpKeyAndSoundFailureSayItInEnglish) {
    {
        ScriptedPlatform machine;
        startGame(machine);
        machine.press({kF1, kEsc});
        runInEnglish(machine, game::kRestartMarker);
        EXPECT_EQ(machine.console(), "Help\n");
    }
    {
        ScriptedPlatform machine;
        machine.failEngine("zenemotor");
        EXPECT_EQ(runInEnglish(machine), 0);
        EXPECT_EQ(machine.console(), "Could not initialise the sound\n");
    }
}

}  // namespace
