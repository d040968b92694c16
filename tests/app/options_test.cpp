/*
 * Tests the command-line parser. Each case goes through the local parse helper, which puts a
 * program name in front of the words and hands them with a set of defaults to app::parseOptions.
 * The cases then check the resulting Options, its gameArgc count of what is left for the game, or
 * the single error line. The defaults stand in for the settings file, and the command line
 * overrides only the fields it names. volumeFromText, usageText and versionText are tested
 * directly, without the parser.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// words is taken by value so the program name can be inserted without touching the caller's
// vector. Because of that name, gameArgc counts it: an empty word list yields gameArgc 1.
app::ParsedOptions parse(std::vector<std::string> words, app::Options defaults = {}) {
    words.insert(words.begin(), "vaksotet");
    return app::parseOptions(std::move(words), defaults);
}

// Builds the operands "1" to "count". None of them starts with a dash, so every one of them is
// left for the game.
std::vector<std::string> operands(int count) {
    std::vector<std::string> words;
    for (int i = 1; i <= count; ++i) words.push_back(std::to_string(i));
    return words;
}

// With 109 operands the program name makes 110. "--hrtf=off" in the middle and "--latency normal"
// at the end must all drop out of that count, including the separate value "normal".
TEST(OptionsTest, OptionsAreTakenOutBeforeTheGameCountsItsArguments) {
    auto words = operands(109);
    words.insert(words.begin() + 50, "--hrtf=off");
    words.push_back("--latency");
    words.push_back("normal");
    const auto parsed = parse(words);
    ASSERT_FALSE(parsed.error) << *parsed.error;
    EXPECT_EQ(parsed.options.gameArgc, 110);
    EXPECT_EQ(parsed.options.sound.hrtf, app::Hrtf::off);
    EXPECT_EQ(parsed.options.sound.latency, app::Latency::normal);
}

// After "--", even an unknown option is passed through without error or effect. The count is 3:
// the program name, "--hrtf=off" and "--bogus", with the "--" itself removed.
TEST(OptionsTest, DoubleDashEndsTheOptions) {
    const auto parsed = parse({"--hrtf=on", "--", "--hrtf=off", "--bogus"});
    ASSERT_FALSE(parsed.error);
    EXPECT_EQ(parsed.options.sound.hrtf, app::Hrtf::on);
    EXPECT_EQ(parsed.options.gameArgc, 3);
}

TEST(OptionsTest, EachOptionSetsItsValue) {
    const auto parsed = parse({"--replay", "game.trace", "--render=out.wav"});
    ASSERT_FALSE(parsed.error);
    EXPECT_EQ(parsed.options.replay, "game.trace");
    EXPECT_EQ(parsed.options.render, "out.wav");
    // Giving --render also turns on fast, even though --fast is not given.
    EXPECT_TRUE(parsed.options.fast) << "rendering replays on the virtual clock";
    EXPECT_EQ(parsed.options.gameArgc, 1);
    EXPECT_TRUE(parse({"--help"}).options.help);
    EXPECT_TRUE(parse({"--version"}).options.version);
    EXPECT_TRUE(parse({"--fast"}).options.fast);
}

TEST(OptionsTest, TheDeviceAndTheLevelsAreTakenAsGiven) {
    // The device name keeps its spaces, a level may carry a + or - sign, and "+3.5" is taken from
    // the next word.
    const auto parsed = parse({"--device=Built-in Audio Analog Stereo", "--music-volume=-6",
                               "--speech-volume", "+3.5", "--effects-volume=-40", "--list-devices"});
    ASSERT_FALSE(parsed.error) << *parsed.error;
    EXPECT_EQ(parsed.options.sound.device, "Built-in Audio Analog Stereo");
    EXPECT_EQ(parsed.options.sound.levels.musicDb, -6.0);
    EXPECT_EQ(parsed.options.sound.levels.speechDb, 3.5);
    EXPECT_EQ(parsed.options.sound.levels.effectsDb, -40.0);
    EXPECT_TRUE(parsed.options.listDevices);
    EXPECT_EQ(parsed.options.gameArgc, 1);

    // With no words the device stays unset and every level stays at 0 dB.
    const auto untouched = parse({}).options;
    EXPECT_FALSE(untouched.sound.device) << "OpenAL Soft's default device unless one is named";
    EXPECT_FALSE(untouched.listDevices);
    EXPECT_EQ(untouched.sound.levels.musicDb, 0.0);
    EXPECT_EQ(untouched.sound.levels.speechDb, 0.0);
    EXPECT_EQ(untouched.sound.levels.effectsDb, 0.0);
}

// Only plain decimal text from -40 to 6 inclusive, with at most one leading sign, is accepted.
// Values out of range, a doubled sign, a leading space, "inf", a lone sign and hexadecimal all
// give nullopt.
TEST(OptionsTest, AVolumeIsAcceptedFromTheLowestToTheHighestLevelAndNoFurther) {
    const struct {
        const char* text;
        std::optional<double> db;
    } cases[] = {
        {"-40", -40.0}, {"6", 6.0}, {"+6", 6.0}, {"0", 0.0}, {"-0.5", -0.5}, {"-6", -6.0},
        {"-40.01", std::nullopt}, {"6.01", std::nullopt}, {"+-1", std::nullopt}, {" -6", std::nullopt},
        {"inf", std::nullopt}, {"-", std::nullopt}, {"0x1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(app::volumeFromText(c.text), c.db) << c.text;
}

// The defaults come from a settings file and the parse applies the command line over them, field
// by field.
TEST(OptionsTest, TheCommandLineWinsOverTheDefaultsItIsGiven) {
    app::Options fromFile;
    fromFile.sound.hrtf = app::Hrtf::off;
    fromFile.sound.latency = app::Latency::normal;
    EXPECT_EQ(parse({}, fromFile).options.sound.hrtf, app::Hrtf::off);
    const auto parsed = parse({"--hrtf=auto"}, fromFile);
    EXPECT_EQ(parsed.options.sound.hrtf, app::Hrtf::automatic);
    EXPECT_EQ(parsed.options.sound.latency, app::Latency::normal);

    fromFile.sound.device = "From The File";
    fromFile.sound.levels.musicDb = -10;
    fromFile.sound.levels.speechDb = 2;
    const auto chosen = parse({"--device=From The Command Line", "--music-volume=-3"}, fromFile);
    EXPECT_EQ(chosen.options.sound.device, "From The Command Line");
    // deviceFrom records whether the device name came from the command line.
    EXPECT_EQ(chosen.options.deviceFrom, app::DeviceFrom::commandLine) << "a missing one is refused";
    EXPECT_EQ(chosen.options.sound.levels.musicDb, -3.0);
    EXPECT_EQ(chosen.options.sound.levels.speechDb, 2.0) << "what the command line leaves stays the file's";
}

TEST(OptionsTest, ABadCommandLineIsOneLineNamingWhatIsWrong) {
    const struct {
        std::vector<std::string> words;
        std::string error;
    } cases[] = {
        {{"--hrtf=sideways"}, "invalid value 'sideways' for --hrtf (allowed: on, off, auto)"},
        {{"--latency=huge"}, "invalid value 'huge' for --latency (allowed: low, normal)"},
        {{"--hrtf"}, "option '--hrtf' requires an argument"},
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--bogus=1"}, "unrecognized option '--bogus'"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"--help=yes"}, "option '--help' doesn't allow an argument"},
        {{"1", "2", "--replay"}, "option '--replay' requires an argument"},
        {{"--device="}, "invalid value '' for --device (allowed: a name --list-devices prints)"},
        {{"--list-devices=all"}, "option '--list-devices' doesn't allow an argument"},
        {{"--music-volume=6.5"}, "invalid value '6.5' for --music-volume (allowed: -40 to 6, in dB)"},
        {{"--speech-volume=-41"}, "invalid value '-41' for --speech-volume (allowed: -40 to 6, in dB)"},
        {{"--effects-volume=loud"}, "invalid value 'loud' for --effects-volume (allowed: -40 to 6, in dB)"},
        {{"--music-volume=-6dB"}, "invalid value '-6dB' for --music-volume (allowed: -40 to 6, in dB)"},
        {{"--music-volume="}, "invalid value '' for --music-volume (allowed: -40 to 6, in dB)"},
        {{"--music-volume=nan"}, "invalid value 'nan' for --music-volume (allowed: -40 to 6, in dB)"},
        {{"--music-volume=1e1"}, "invalid value '1e1' for --music-volume (allowed: -40 to 6, in dB)"},
        {{"--speech-volume"}, "option '--speech-volume' requires an argument"},
    };
    // Every message must be exactly as listed and contain no newline. The first word is streamed
    // so a failing case can be identified.
    for (const auto& c : cases) {
        const auto parsed = parse(c.words);
        ASSERT_TRUE(parsed.error) << c.words.front();
        EXPECT_EQ(*parsed.error, c.error);
        EXPECT_EQ(parsed.error->find('\n'), std::string::npos);
    }
}

TEST(OptionsTest, HelpNamesEveryOptionAndFitsOneScreen) {
    const std::string help = app::usageText();
    for (const char* name : {"--device", "--list-devices", "--music-volume", "--speech-volume",
                             "--effects-volume", "--hrtf", "--latency", "--replay", "--fast",
                             "--render", "--help", "--version"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    // Counting newlines keeps the usage text within 24 lines.
    int lines = 0;
    for (char c : help) lines += c == '\n';
    EXPECT_LE(lines, 24);
    // The settings file, as a player of this system would look for it.
#ifdef _WIN32
    EXPECT_NE(help.find("%APPDATA%\\Vaksotet\\config"), std::string::npos) << help;
#else
    // The usage text names the settings file path a player on this system would look for.
    EXPECT_NE(help.find("~/.config/vaksotet/config"), std::string::npos) << help;
#endif
    // rfind with position 0 only matches at the start, so this checks that the version text begins
    // with "vaksotet ".
    EXPECT_EQ(app::versionText().rfind("vaksotet ", 0), 0u);
}

// Hungarian unless the command line or the file says otherwise; the command line wins.
TEST(OptionsTest, LangChoosesTheLanguageAndABadValueIsOneLine) {
    // Hungarian is the default language when neither the command line nor the defaults set one.
    EXPECT_EQ(parse({}).options.language, speech::Language::hu);
    EXPECT_EQ(parse({"--lang=en"}).options.language, speech::Language::en);
    // The separate value "hu" is consumed, so 2 counts the program name and "1".
    EXPECT_EQ(parse({"--lang", "hu", "1"}).options.gameArgc, 2);
    app::Options fromFile;
    fromFile.language = speech::Language::en;
    EXPECT_EQ(parse({}, fromFile).options.language, speech::Language::en);
    EXPECT_EQ(parse({"--lang=hu"}, fromFile).options.language, speech::Language::hu);
    for (const char* bad : {"--lang=EN", "--lang=de", "--lang="}) {
        const auto parsed = parse({bad});
        ASSERT_TRUE(parsed.error) << bad;
        // substr(7) drops the seven characters of "--lang=", so "--lang=EN" is expected to be
        // reported as 'EN' and "--lang=" as ''.
        EXPECT_EQ(*parsed.error, "invalid value '" + std::string(bad).substr(7) + "' for --lang (allowed: hu, en)");
    }
    EXPECT_NE(app::usageText().find("--lang=hu|en"), std::string::npos);
}

}  // namespace
