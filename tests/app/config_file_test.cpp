/*
 * Tests for the configuration reader. applyConfig parses name = value lines from a stream into
 * app::Options and writes each problem as one warning line that names the file and the line
 * number. loadConfig finds the file under a configuration home and turns a missing, folder-shaped
 * or wrongly encoded file into the defaults with at most one warning. Each bad line is ignored on
 * its own, and the lines around it still take effect.
 */
#include "app/config_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

#include "platform/os/user_places.h"
#include "support/scratch_folder.h"

namespace {

struct Read {
    app::Options options;
    std::string warnings;
};

// Starts from {} options, so every setting the text leaves alone keeps its default value. The path
// is never opened; it only names the file in the warnings, so expected messages can spell it out.
Read readConfig(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream warnings;
    auto options = app::applyConfig(in, "/h/.config/vaksotet/config", {}, warnings);
    return {options, warnings.str()};
}

TEST(ConfigFileTest, NameValueLinesSetTheSoundWithCommentsAndSpacesAllowed) {
    // Leading and trailing spaces, blank lines, whole-line and trailing # comments and a CRLF
    // ending must all be stripped before the name and value are matched.
    const auto read = readConfig("# headphones\n\n  hrtf=off  \nlatency = normal # more room\r\n");
    EXPECT_EQ(read.warnings, "");
    EXPECT_EQ(read.options.sound.hrtf, app::Hrtf::off);
    EXPECT_EQ(read.options.sound.latency, app::Latency::normal);
}

TEST(ConfigFileTest, TheDeviceAndTheLevelsAreSettings) {
    // The device value keeps its inner spaces and stops at the trailing comment. Signed and
    // fractional decibel values are both accepted.
    const auto read = readConfig(
        "device = Built-in Audio Analog Stereo  # the speakers\n"
        "music-volume = -6\nspeech-volume=+3\neffects-volume = -12.5\n");
    EXPECT_EQ(read.warnings, "");
    EXPECT_EQ(read.options.sound.device, "Built-in Audio Analog Stereo");
    EXPECT_EQ(read.options.deviceFrom, app::DeviceFrom::configFile) << "a missing one gives way to the default";
    EXPECT_EQ(read.options.sound.levels.musicDb, -6.0);
    EXPECT_EQ(read.options.sound.levels.speechDb, 3.0);
    EXPECT_EQ(read.options.sound.levels.effectsDb, -12.5);
}

TEST(ConfigFileTest, ABadLineWarnsOnceWithFileAndLineAndTheRestStillCounts) {
    // The cases are a value outside its list, an unknown name, a line without '=', an empty
    // device, a level one above the 6 dB top, a level with a unit after the number, and a word
    // where a number belongs.
    const struct {
        std::string line, warning;
    } cases[] = {
        {"hrtf = sideways", "invalid value 'sideways' for hrtf (allowed: on, off, auto)"},
        {"latency = huge", "invalid value 'huge' for latency (allowed: low, normal)"},
        {"volume = 11", "unknown setting 'volume' (known: device, hrtf, latency, lang, music-volume, "
                        "speech-volume, effects-volume)"},
        {"hrtf off", "expected 'name = value', got 'hrtf off'"},
        {"replay = game.trace", "unknown setting 'replay' (known: device, hrtf, latency, lang, music-volume, "
                                "speech-volume, effects-volume)"},
        {"device =", "no device named after 'device ='"},
        {"music-volume = 7", "invalid value '7' for music-volume (allowed: -40 to 6, in dB)"},
        {"speech-volume = -6 dB", "invalid value '-6 dB' for speech-volume (allowed: -40 to 6, in dB)"},
        {"effects-volume = quiet", "invalid value 'quiet' for effects-volume (allowed: -40 to 6, in dB)"},
    };
    for (const auto& c : cases) {
        const auto read = readConfig("latency = normal\n" + c.line + "\n");
        EXPECT_EQ(read.warnings, "vaksotet: /h/.config/vaksotet/config:2: " + c.warning + "; line ignored\n");
        EXPECT_EQ(read.options.sound.latency, app::Latency::normal) << c.line;
        if (c.line.starts_with("hrtf")) {
            EXPECT_EQ(read.options.sound.hrtf, app::Options{}.sound.hrtf) << "the default holds";
        }
        // Every case ends with no device and all levels at 0 dB, so a rejected line, "device ="
        // included, sets nothing.
        EXPECT_FALSE(read.options.sound.device) << c.line;
        EXPECT_EQ(read.options.sound.levels.musicDb, 0.0) << c.line;
        EXPECT_EQ(read.options.sound.levels.speechDb, 0.0) << c.line;
        EXPECT_EQ(read.options.sound.levels.effectsDb, 0.0) << c.line;
    }
}

TEST(ConfigFileTest, LangSetsTheLanguageAndABadValueIsLeftOutWithAWarning) {
    // An empty text leaves the language at hu.
    EXPECT_EQ(readConfig("").options.language, speech::Language::hu);
    const auto english = readConfig("lang = en\n");
    EXPECT_EQ(english.warnings, "");
    EXPECT_EQ(english.options.language, speech::Language::en);
    // A later bad lang line leaves the earlier good value in place rather than resetting it.
    const auto bad = readConfig("lang = en\nlang = english\n");
    EXPECT_EQ(bad.warnings, "vaksotet: /h/.config/vaksotet/config:2: invalid value 'english' for lang "
                            "(allowed: hu, en); line ignored\n");
    EXPECT_EQ(bad.options.language, speech::Language::en) << "the good line still counts";
}

// "lang = en" then "hrtf = off" in UTF-16, little- or big-endian.
std::string utf16(bool littleEndian, bool withMark) {
    std::string text;
    if (withMark) text = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    // Each character becomes two bytes: the zero byte follows it for little-endian and precedes it
    // for big-endian. With withMark, the matching byte-order mark comes first.
    for (char c : std::string("lang = en\r\nhrtf = off\r\n"))
        text += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    return text;
}

// A UTF-8 byte-order mark is dropped so the first line still counts, even when that line is a
// comment. UTF-16 text in either byte order, with or without a mark, is refused whole with one
// warning, and language and hrtf stay at their defaults.
TEST(ConfigFileTest, NotepadsEncodingsKeepTheFirstLineOrAreRefusedWithOneLine) {
    const std::string utf16Warning =
        "vaksotet: /h/.config/vaksotet/config is saved as UTF-16 (\"Unicode\"); save it as UTF-8 for its "
        "settings to count; file ignored\n";
    const struct {
        const char* name;
        std::string text;
        speech::Language language;
        app::Hrtf hrtf;
        std::string warnings;
    } cases[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBFlang = en\r\nhrtf = off\r\n", speech::Language::en, app::Hrtf::off, ""},
        {"UTF-8 with BOM, a comment first", "\xEF\xBB\xBF# mine\nlang = en\n", speech::Language::en,
         app::Options{}.sound.hrtf, ""},
        {"UTF-16 LE with BOM", utf16(true, true), speech::Language::hu, app::Options{}.sound.hrtf, utf16Warning},
        {"UTF-16 BE with BOM", utf16(false, true), speech::Language::hu, app::Options{}.sound.hrtf, utf16Warning},
        {"UTF-16 LE without BOM", utf16(true, false), speech::Language::hu, app::Options{}.sound.hrtf, utf16Warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = readConfig(c.text);
        EXPECT_EQ(read.warnings, c.warnings);
        EXPECT_EQ(read.options.language, c.language);
        EXPECT_EQ(read.options.sound.hrtf, c.hrtf);
    }
}

TEST(ConfigFileTest, AFileWithABomIsReadWhole) {
    test_support::ScratchFolder scratch;
    const std::filesystem::path file = app::configFile(scratch / "cfg");
    std::filesystem::create_directories(file.parent_path());
    // Binary mode lets the mark and the CRLF endings reach loadConfig unchanged, and both lines
    // after the mark must count.
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBFlang = en\r\nlatency = normal\r\n";
    std::ostringstream warnings;
    const app::Options options = app::loadConfig(file, warnings);
    EXPECT_EQ(warnings.str(), "");
    EXPECT_EQ(options.language, speech::Language::en);
    EXPECT_EQ(options.sound.latency, app::Latency::normal);
}

TEST(ConfigFileTest, NoFileGivesTheDefaultsWithoutAWord) {
    test_support::ScratchFolder scratch;
    std::ostringstream warnings;
    // A home folder that does not exist gives the defaults and an empty warning stream.
    const auto options = app::loadConfig(app::configFile(scratch / "none"), warnings);
    EXPECT_EQ(warnings.str(), "");
    EXPECT_EQ(options.sound.hrtf, app::Options{}.sound.hrtf);
    EXPECT_EQ(options.sound.latency, app::Options{}.sound.latency);
}

TEST(ConfigFileTest, TheFileIsReadFromTheConfigurationFolder) {
    test_support::ScratchFolder scratch;
    // Using ownFolderName puts the file where configFile looks on every platform.
    const std::filesystem::path own = platform::os::ownFolderName();  // "Vaksotet" on Windows
    scratch.file(std::filesystem::path("cfg") / own / "config", "hrtf = on\nbogus\n");
    std::ostringstream warnings;
    const auto options = app::loadConfig(app::configFile(scratch / "cfg"), warnings);
    EXPECT_EQ(options.sound.hrtf, app::Hrtf::on);
    EXPECT_EQ(warnings.str(), "vaksotet: " + (scratch / "cfg" / own / "config").string() +
                                  ":2: expected 'name = value', got 'bogus'; line ignored\n");
}

TEST(ConfigFileTest, AFolderInTheFilesPlaceWarnsOnceAndTheDefaultsHold) {
    test_support::ScratchFolder scratch;
    const std::filesystem::path file = app::configFile(scratch / "cfg");
    // Creating directories at the file's own path leaves a folder there. loadConfig must warn once
    // that it is a folder and fall back to the defaults.
    std::filesystem::create_directories(file);
    std::ostringstream warnings;
    const app::Options options = app::loadConfig(file, warnings);
    EXPECT_EQ(options.sound.hrtf, app::Options{}.sound.hrtf);
    EXPECT_EQ(warnings.str(), "vaksotet: cannot read " + file.string() + ": it is a folder; using the defaults\n");
}

TEST(ConfigFileTest, AConfigurationFolderThatIsAFileIsNoFile) {
    test_support::ScratchFolder scratch;
    // A plain file stands where the configuration folder would be, so no config file can exist
    // under it. This counts as no file, with no warning.
    scratch.file("cfg/vaksotet", "not a folder");
    std::ostringstream warnings;
    const auto options = app::loadConfig(app::configFile(scratch / "cfg"), warnings);
    EXPECT_EQ(warnings.str(), "");
    EXPECT_EQ(options.sound.hrtf, app::Options{}.sound.hrtf);
}

}  // namespace
