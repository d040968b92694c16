// What each recording is, music, speech or an effect, as the game decides it
// from the name, agrees with what its source in sounds/ makes of it: a file
// of speech.txt, or a recipe that says words, is speech; a recipe of a score
// alone is music; any other recipe is an effect.
//
// Runs from the repository root.
#include "platform/sound/sound_kind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::SoundKind;

const char* nameOf(SoundKind kind) {
    switch (kind) {
        case SoundKind::music: return "music";
        case SoundKind::speech: return "speech";
        case SoundKind::effect: return "effect";
    }
    return "?";
}

struct Source {
    std::string file;  // as the game plays it
    SoundKind kind;    // as its source makes it
};

std::vector<Source> spokenFiles() {
    std::vector<Source> sources;
    std::ifstream in("sounds/speech.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.starts_with('#')) continue;
        sources.push_back({"hangok/" + line.substr(0, line.find_first_of(" \t")), SoundKind::speech});
    }
    return sources;
}

bool hasLayer(const std::string& recipe, const std::string& layer) {
    std::istringstream lines(recipe);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(layer + " ")) return true;
    return false;
}

std::vector<Source> recipes() {
    std::vector<Source> sources;
    const std::filesystem::path root = "sounds/recipes";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".recipe") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const SoundKind kind = hasLayer(text, "say")     ? SoundKind::speech
                               : hasLayer(text, "score") ? SoundKind::music
                                                         : SoundKind::effect;
        const std::string made = entry.path().lexically_relative(root).replace_extension().generic_string();
        sources.push_back({"hangok/" + made, kind});
    }
    return sources;
}

TEST(SoundKindTest, EveryRecordingIsWhatItsSourceMakesIt) {
    const std::vector<Source> spoken = spokenFiles();
    const std::vector<Source> made = recipes();
    ASSERT_GT(spoken.size(), 30u) << "sounds/speech.txt is read from the repository root";
    ASSERT_GT(made.size(), 20u) << "sounds/recipes is read from the repository root";
    for (const auto* sources : {&spoken, &made})
        for (const Source& source : *sources)
            EXPECT_EQ(nameOf(platform::soundKindOf(source.file)), std::string(nameOf(source.kind)))
                << source.file;
}

TEST(SoundKindTest, TheNamesTheGamePlaysAreSortedByWhatTheyAre) {
    const struct {
        const char* file;
        SoundKind kind;
    } cases[] = {
        {"hangok/zene/menuzene.mp3", SoundKind::music},
        {"hangok/zene/jatekzene3.mp3", SoundKind::music},
        {"hangok/zene/intro.mp3", SoundKind::speech},  // the story, told over music
        {"hangok/szamok/7.wav", SoundKind::speech},
        {"szamok.wav", SoundKind::speech},  // the number the game joins from the clips
        {"hangok/menu/kilepes.wav", SoundKind::speech},
        {"hangok/kfegyvervesz.wav", SoundKind::speech},  // the special weapon's call says its key
        {"hangok/loves.wav", SoundKind::effect},
        {"hangok/szorny.wav", SoundKind::effect},
        {"hangok/radar.wav", SoundKind::effect},
        {"elsewhere/zene/menuzene.mp3", SoundKind::effect},  // not one of the recordings
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameOf(platform::soundKindOf(c.file)), std::string(nameOf(c.kind))) << c.file;
}

TEST(SoundKindTest, EachKindTakesItsOwnLevelAsAnAmplitudeFactor) {
    platform::SoundLevels levels;
    levels.musicDb = -6;
    levels.speechDb = 6;
    levels.effectsDb = -40;
    EXPECT_NEAR(platform::levelGain(levels, SoundKind::music), 0.50119, 1e-4);
    EXPECT_NEAR(platform::levelGain(levels, SoundKind::speech), 1.99526, 1e-4);
    EXPECT_NEAR(platform::levelGain(levels, SoundKind::effect), 0.01, 1e-6);
    EXPECT_EQ(platform::levelGain(platform::SoundLevels{}, "hangok/loves.wav"), 1.0f);
    EXPECT_NEAR(platform::levelGain(levels, "hangok/zene/szignal.mp3"), 0.50119, 1e-4);
}

}  // namespace
