#include "app/config_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/scratch_folder.h"

namespace {

struct Read {
    app::Options options;
    std::string warnings;
};

Read readConfig(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream warnings;
    auto options = app::applyConfig(in, "/h/.config/vaksotet/config", {}, warnings);
    return {options, warnings.str()};
}

TEST(ConfigFileTest, NameValueLinesSetTheSoundWithCommentsAndSpacesAllowed) {
    const auto read = readConfig("# headphones\n\n  hrtf=off  \nlatency = normal # more room\r\n");
    EXPECT_EQ(read.warnings, "");
    EXPECT_EQ(read.options.sound.hrtf, app::Hrtf::off);
    EXPECT_EQ(read.options.sound.latency, app::Latency::normal);
}

TEST(ConfigFileTest, ABadLineWarnsOnceWithFileAndLineAndTheRestStillCounts) {
    const struct {
        std::string line, warning;
    } cases[] = {
        {"hrtf = sideways", "invalid value 'sideways' for hrtf (allowed: on, off, auto)"},
        {"latency = huge", "invalid value 'huge' for latency (allowed: low, normal)"},
        {"volume = 11", "unknown setting 'volume' (known: hrtf, latency)"},
        {"hrtf off", "expected 'name = value', got 'hrtf off'"},
        {"replay = game.trace", "unknown setting 'replay' (known: hrtf, latency)"},
    };
    for (const auto& c : cases) {
        const auto read = readConfig("latency = normal\n" + c.line + "\n");
        EXPECT_EQ(read.warnings, "vaksotet: /h/.config/vaksotet/config:2: " + c.warning + "; line ignored\n");
        EXPECT_EQ(read.options.sound.latency, app::Latency::normal) << c.line;
        if (c.line.starts_with("hrtf")) {
            EXPECT_EQ(read.options.sound.hrtf, app::Options{}.sound.hrtf) << "the default holds";
        }
    }
}

TEST(ConfigFileTest, LangSetsTheLanguageAndABadValueIsLeftOutWithAWarning) {
    EXPECT_EQ(readConfig("").options.language, speech::Language::hu);
    const auto english = readConfig("lang = en\n");
    EXPECT_EQ(english.warnings, "");
    EXPECT_EQ(english.options.language, speech::Language::en);
    const auto bad = readConfig("lang = en\nlang = english\n");
    EXPECT_EQ(bad.warnings, "vaksotet: /h/.config/vaksotet/config:2: invalid value 'english' for lang "
                            "(allowed: hu, en); line ignored\n");
    EXPECT_EQ(bad.options.language, speech::Language::en) << "the good line still counts";
}

TEST(ConfigFileTest, NoFileGivesTheDefaultsWithoutAWord) {
    test_support::ScratchFolder scratch;
    std::ostringstream warnings;
    const auto options = app::loadConfig(app::configFile(scratch / "none"), warnings);
    EXPECT_EQ(warnings.str(), "");
    EXPECT_EQ(options.sound.hrtf, app::Options{}.sound.hrtf);
    EXPECT_EQ(options.sound.latency, app::Options{}.sound.latency);
}

TEST(ConfigFileTest, TheFileIsReadFromTheConfigurationFolder) {
    test_support::ScratchFolder scratch;
    scratch.file("cfg/vaksotet/config", "hrtf = on\nbogus\n");
    std::ostringstream warnings;
    const auto options = app::loadConfig(app::configFile(scratch / "cfg"), warnings);
    EXPECT_EQ(options.sound.hrtf, app::Hrtf::on);
    EXPECT_EQ(warnings.str(), "vaksotet: " + (scratch / "cfg/vaksotet/config").string() +
                                  ":2: expected 'name = value', got 'bogus'; line ignored\n");
}

TEST(ConfigFileTest, AFileThatCannotBeReadWarnsOnceAndTheDefaultsHold) {
    test_support::ScratchFolder scratch;
    scratch.folder("cfg/vaksotet/config");
    std::ostringstream warnings;
    const auto options = app::loadConfig(app::configFile(scratch / "cfg"), warnings);
    EXPECT_EQ(options.sound.hrtf, app::Options{}.sound.hrtf);
    const std::string said = warnings.str();
    EXPECT_NE(said.find("cannot read " + (scratch / "cfg/vaksotet/config").string()), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
