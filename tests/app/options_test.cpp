#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

app::ParsedOptions parse(std::vector<std::string> words, app::Options defaults = {}) {
    words.insert(words.begin(), "vaksotet");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return app::parseOptions(static_cast<int>(words.size()), argv.data(), defaults);
}

std::vector<std::string> operands(int count) {
    std::vector<std::string> words;
    for (int i = 1; i <= count; ++i) words.push_back(std::to_string(i));
    return words;
}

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
    EXPECT_TRUE(parsed.options.fast) << "rendering replays on the virtual clock";
    EXPECT_EQ(parsed.options.gameArgc, 1);
    EXPECT_TRUE(parse({"--help"}).options.help);
    EXPECT_TRUE(parse({"--version"}).options.version);
    EXPECT_TRUE(parse({"--fast"}).options.fast);
}

TEST(OptionsTest, TheCommandLineWinsOverTheDefaultsItIsGiven) {
    app::Options fromFile;
    fromFile.sound.hrtf = app::Hrtf::off;
    fromFile.sound.latency = app::Latency::normal;
    EXPECT_EQ(parse({}, fromFile).options.sound.hrtf, app::Hrtf::off);
    const auto parsed = parse({"--hrtf=auto"}, fromFile);
    EXPECT_EQ(parsed.options.sound.hrtf, app::Hrtf::automatic);
    EXPECT_EQ(parsed.options.sound.latency, app::Latency::normal);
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
    };
    for (const auto& c : cases) {
        const auto parsed = parse(c.words);
        ASSERT_TRUE(parsed.error) << c.words.front();
        EXPECT_EQ(*parsed.error, c.error);
        EXPECT_EQ(parsed.error->find('\n'), std::string::npos);
    }
}

TEST(OptionsTest, HelpNamesEveryOptionAndFitsOneScreen) {
    const std::string help = app::usageText();
    for (const char* name : {"--hrtf", "--latency", "--replay", "--fast", "--render", "--help",
                             "--version"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    int lines = 0;
    for (char c : help) lines += c == '\n';
    EXPECT_LE(lines, 24);
    EXPECT_EQ(app::versionText().rfind("vaksotet ", 0), 0u);
}

// Hungarian unless the command line or the file says otherwise; the command line wins.
TEST(OptionsTest, LangChoosesTheLanguageAndABadValueIsOneLine) {
    EXPECT_EQ(parse({}).options.language, speech::Language::hu);
    EXPECT_EQ(parse({"--lang=en"}).options.language, speech::Language::en);
    EXPECT_EQ(parse({"--lang", "hu", "1"}).options.gameArgc, 2);
    app::Options fromFile;
    fromFile.language = speech::Language::en;
    EXPECT_EQ(parse({}, fromFile).options.language, speech::Language::en);
    EXPECT_EQ(parse({"--lang=hu"}, fromFile).options.language, speech::Language::hu);
    for (const char* bad : {"--lang=EN", "--lang=de", "--lang="}) {
        const auto parsed = parse({bad});
        ASSERT_TRUE(parsed.error) << bad;
        EXPECT_EQ(*parsed.error, "invalid value '" + std::string(bad).substr(7) + "' for --lang (allowed: hu, en)");
    }
    EXPECT_NE(app::usageText().find("--lang=hu|en"), std::string::npos);
}

}  // namespace
