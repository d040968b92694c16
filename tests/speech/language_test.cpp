/*
 * Tests that language names parse only as exactly "hu" or "en", that recordingIn gives spoken
 * recordings an English twin under "hangok/en/" and leaves every other name alone, and that
 * LanguagePlatform applies that mapping to each way a sound is played. LanguagePlatform wraps a
 * ScriptedPlatform, so its log and console show what reached the inner platform once the English
 * mapping was applied.
 */
#include "speech/language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/language_platform.h"
#include "support/scripted_platform.h"

namespace {

using speech::Language;

TEST(LanguageTest, NamesAreHuAndEnOnly) {
    EXPECT_EQ(speech::languageFromText("hu"), Language::hu);
    EXPECT_EQ(speech::languageFromText("en"), Language::en);
    // Upper case, a longer word, another code, a trailing space and the empty string are all
    // rejected.
    for (const char* other : {"", "EN", "english", "de", "en "}) EXPECT_FALSE(speech::languageFromText(other)) << other;
    EXPECT_STREQ(speech::languageName(Language::en), "en");
    EXPECT_STREQ(speech::languageName(Language::hu), "hu");
}

TEST(LanguageTest, OnlySpokenRecordingsHaveEnglishTwinsUnderTheSamePath) {
    const std::pair<const char*, const char*> cases[] = {
        {"hangok/menu/sugo.wav", "hangok/en/menu/sugo.wav"},
        {"hangok/menu.wav", "hangok/en/menu.wav"},
        {"hangok/zene/intro.mp3", "hangok/en/zene/intro.mp3"},
        {"hangok/pontodlett.wav", "hangok/en/pontodlett.wav"},
        // Music, effects and the joined number are shared.
        {"hangok/zene/menuzene.mp3", "hangok/zene/menuzene.mp3"},
        {"hangok/szorny.wav", "hangok/szorny.wav"},
        {"hangok/lepes.wav", "hangok/lepes.wav"},
        {"szamok.wav", "szamok.wav"},
        {"hangok/menu/sugo.wav.bak", "hangok/menu/sugo.wav.bak"},
    };
    for (const auto& [file, english] : cases) {
        EXPECT_EQ(speech::recordingIn(Language::en, file), english);
        // In Hungarian every name, spoken or not, plays unchanged.
        EXPECT_EQ(speech::recordingIn(Language::hu, file), file) << "Hungarian plays what the game names";
    }
    // substr(7) drops the seven characters of "hangok/", so "hangok/menu.wav" must map to
    // "hangok/en/menu.wav"; this holds only if every listed spoken recording starts with
    // "hangok/".
    for (const char* spoken : speech::spokenRecordings())
        EXPECT_EQ(speech::recordingIn(Language::en, spoken), "hangok/en/" + std::string(spoken).substr(7));
}

// The decorator maps every way a recording is played and passes the rest on;
// the game's handles are the inner engine's.
TEST(LanguagePlatformTest, PlayRequestsNameTheTwinsAndTheRestPassesOn) {
    scripted::ScriptedPlatform machine;
    speech::LanguagePlatform english(machine, Language::en);
    {
        // The engine's name appears in each inner log entry, which shows that plays went through
        // the inner engine.
        auto engine = english.createSoundEngine("szornymotor");
        ASSERT_TRUE(engine);
        engine->play2D("hangok/menu/ujjatek.wav", false, false, false);
        engine->play2D("hangok/lepes.wav", false, false, false);
        // With track set, the handle the inner engine returns for the English twin has to reach
        // the caller.
        platform::Sound* heard = engine->play2D("hangok/pontodlett.wav", false, false, true);
        EXPECT_NE(heard, nullptr);
        engine->play3D("hangok/kfegyvervesz.wav", {1, 0, 0}, true, false, false);
        english.playSound("hangok/gratulalok.wav", platform::Wait::no);
        english.playSound("szamok.wav", platform::Wait::no);
        english.write("Help\n");
    }
    const auto log = machine.log();
    EXPECT_TRUE(log.has("play2D szornymotor hangok/en/menu/ujjatek.wav"));
    EXPECT_TRUE(log.has("play2D szornymotor hangok/lepes.wav"));
    EXPECT_TRUE(log.has("play2D szornymotor hangok/en/pontodlett.wav"));
    EXPECT_TRUE(log.has("play3D szornymotor hangok/en/kfegyvervesz.wav"));
    EXPECT_TRUE(log.has("PlaySound hangok/en/gratulalok.wav"));
    EXPECT_TRUE(log.has("PlaySound szamok.wav"));
    EXPECT_EQ(machine.console(), "Help\n");
    // Once the scope's engine is destroyed, the inner engine is gone too.
    EXPECT_EQ(machine.liveEngines(), 0);
}

}  // namespace
