// `cmake --install` under a temporary prefix: the installed game works from
// any folder, with a fresh home and an empty environment.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "installed_game.h"

namespace install_test {
namespace {

// Installs the game once for the whole suite under a scratch prefix; every test then gets its own
// Player, so each test starts with an empty home and start folder while sharing the one installed
// tree.
class InstalledGameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Held by pointer so the folder outlives each test's fixture object and is removed only in
        // TearDownTestSuite.
        prefix_ = new test_support::ScratchFolder;
        // The install command's own output files are written into the prefix folder, since `run`
        // is given it as scratch.
        installed_ = run(tool({VAKSOTET_CMAKE, "--install", VAKSOTET_BUILD_DIR, "--prefix", prefix_->path().string()}),
                         prefix_->path());
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    // An ASSERT in SetUp stops each test before its body, so a failed install shows up as the
    // install's status and output in every test, not as missing files.
    void SetUp() override { ASSERT_EQ(installed_.status, 0) << installed_.report(); }

    static fs::path prefix() { return prefix_->path(); }
    static fs::path recordings() { return prefix() / "share/vaksotet/hangok"; }

    // A new Player, with its own home, start and logs folders, is built for each test.
    Player player{prefix() / "bin/vaksotet"};

private:
    static inline test_support::ScratchFolder* prefix_ = nullptr;
    static inline Outcome installed_;
};

TEST_F(InstalledGameTest, EverythingLandsInItsStandardPlace) {
    for (const char* file : {"bin/vaksotet", "share/vaksotet/hangok/szamok/0.wav", "share/vaksotet/hangok/menu.wav",
                             "share/man/man6/vaksotet.6", "share/doc/vaksotet/README.md", "share/doc/vaksotet/LICENSE"})
        EXPECT_TRUE(fs::is_regular_file(prefix() / file)) << file;
    // The Debian packages' own layout stays out of the installed tree.
    for (const char* path : {"games", "share/games", "share/man/man6/vaksotet.6.gz", "share/doc/vaksotet-data"})
        EXPECT_FALSE(fs::exists(prefix() / path)) << path;
}

// English is installed whole beside the Hungarian, and an installed game speaks it.
TEST_F(InstalledGameTest, EveryEnglishTwinIsInstalledAndAnEnglishGameSpeaksThem) {
    // The list comes from the repository's hangok/en, so an empty list means the recordings were
    // never made rather than that nothing needs checking.
    const std::vector<std::string> english = englishRecordings();
    ASSERT_FALSE(english.empty()) << "run tools/make-sounds from the repository root";
    for (const std::string& file : english) {
        EXPECT_TRUE(fs::is_regular_file(recordings() / file)) << file;
        // The size is compared only when the file exists, because `fs::file_size` throws on a
        // missing file.
        if (fs::is_regular_file(recordings() / file)) {
            EXPECT_EQ(fs::file_size(recordings() / file), fs::file_size("hangok/" + file)) << file;
        }
    }
    std::vector<std::string> arguments = skipJingle();
    // The language option goes before the 109 jingle-skipping arguments.
    arguments.insert(arguments.begin(), "--lang=en");
    const Outcome game = player.play(arguments, kEnterEnterP, {"VAKSOTET_TRACE=game.trace"});
    ASSERT_EQ(game.status, 0) << game.report();
    EXPECT_EQ(game.out, "0\n");
    const std::string trace = contents(player.start() / "game.trace");
    EXPECT_NE(trace.find("play2D zenemotor hangok/en/menu/ujjatek.wav"), std::string::npos) << trace;
    EXPECT_NE(trace.find("play2D intromotor hangok/en/zene/intro.mp3"), std::string::npos) << trace;
}

TEST_F(InstalledGameTest, HelpAndVersionExitZeroAndABadCommandLineTwo) {
    // Each case gives the arguments, the exit status, and the exact standard output and standard
    // error expected.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string out, err;
    } cases[] = {
        {{"--version"}, 0, "vaksotet " VAKSOTET_VERSION "\n", ""},
        {{"--bogus"}, 2, "", "vaksotet: unrecognized option '--bogus'\nTry 'vaksotet --help'\n"},
        {{"--hrtf=loud"}, 2, "",
         "vaksotet: invalid value 'loud' for --hrtf (allowed: on, off, auto)\nTry 'vaksotet --help'\n"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = player.play(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments.front();
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
    }
    // Help is checked only by its first words, so its wording can change without breaking this
    // test.
    const Outcome help = player.play({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: vaksotet")) << help.out;
    // Neither the start folder nor the home may gain an entry from the runs above.
    EXPECT_TRUE(namesIn(player.start()).empty());
    EXPECT_TRUE(namesIn(player.home()).empty()) << "asking for help makes no per-user folder";
}

TEST_F(InstalledGameTest, APipedGameSpeaksTheScoreFromTheInstalledRecordings) {
    expectScoreSpokenInThePerUserFolder(player, recordings());
}

TEST_F(InstalledGameTest, ABadConfigurationLineWarnsOnceAndTheGameGoesOn) {
    test_support::ScratchFolder config;
    config.file("vaksotet/config", "# mine\nhrtf = off\nlatency = soon\n");
    const Outcome game = player.play(skipJingle(), kEnterEnterP, {"XDG_CONFIG_HOME=" + config.path().string()});
    EXPECT_EQ(game.status, 0) << game.report();
    EXPECT_EQ(game.out, "0\n");
    EXPECT_EQ(game.err, "vaksotet: " + (config / "vaksotet/config").string() +
                            ":3: invalid value 'soon' for latency (allowed: low, normal); line ignored\n");
}

// Nothing in the configuration file's place holds the start: a FIFO nobody
// writes to is refused at once with one line, even for --version.
TEST_F(InstalledGameTest, AFifoAsTheConfigurationFileIsRefusedAtOnce) {
    test_support::ScratchFolder config;
    const fs::path file = config.folder("vaksotet") / "config";
    // The FIFO has no writer, so a program that opened and read it would wait; the check is that
    // the game reports it and goes on.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    const std::string warning =
        "vaksotet: cannot read " + file.string() + ": it is not a regular file; using the defaults\n";
    const std::vector<std::string> more{"XDG_CONFIG_HOME=" + config.path().string()};

    // Empty input: --version must warn about the configuration and still exit 0.
    const Outcome version = player.play({"--version"}, "", more);
    EXPECT_EQ(version.status, 0) << version.report();
    EXPECT_EQ(version.out, "vaksotet " VAKSOTET_VERSION "\n");
    EXPECT_EQ(version.err, warning);
    const Outcome game = player.play(skipJingle(), kEnterEnterP, more);
    EXPECT_EQ(game.status, 0) << game.report();
    EXPECT_EQ(game.out, "0\n");
    EXPECT_EQ(game.err, warning);
}

// Ctrl+Space (NUL) before Down: Down is passed over in the walk, and P speaks
// the score once. Taken as a prefix, NUL made Down's own codes 224 and 80 a
// key and a P of their own: the score twice.
TEST_F(InstalledGameTest, ANulKeyIsNoPrefixAndEatsNoKey) {
    // The length 7 is given explicitly because the literal holds a NUL; built from a plain char
    // pointer the string would stop after the two carriage returns, leaving only two bytes.
    const Outcome game = player.play(skipJingle(), std::string("\r\r\0\x1b[Bp", 7));
    EXPECT_EQ(game.status, 0) << game.report();
    EXPECT_EQ(game.out, "0\n") << "the score, once";
    EXPECT_EQ(game.err, "");
}

TEST_F(InstalledGameTest, WithoutRecordingsItSaysWhereItLookedAndEndsWithStatusOne) {
    // The program alone, without the tree it was installed with.
    const fs::path alone = player.scratch() / "alone/bin/vaksotet";
    // Copying only the binary leaves no share folder beside it, so the recordings cannot be found.
    fs::create_directories(alone.parent_path());
    fs::copy_file(prefix() / "bin/vaksotet", alone);
    const Outcome outcome = Player(alone).play(skipJingle(), kEnterEnterP);
    EXPECT_EQ(outcome.status, 1) << outcome.report();
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.starts_with("vaksotet: no recordings in ")) << outcome.err;
    // The folder it names is worked out from the binary's own location: alone/bin/vaksotet gives
    // alone/share/vaksotet/hangok.
    EXPECT_NE(outcome.err.find((player.scratch() / "alone/share/vaksotet/hangok").string()), std::string::npos)
        << outcome.err;
    // Exactly one newline means the failure is a single line of standard error.
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
}

TEST_F(InstalledGameTest, APerUserFolderThatCannotBeMadeIsOneLineAndAFailure) {
    test_support::ScratchFolder state;
    // A regular file where XDG_STATE_HOME points makes the per-user folder impossible to create
    // beneath it.
    const fs::path blocker = state.file("not-a-folder", "a file");
    const Outcome outcome = player.play(skipJingle(), kEnterEnterP, {"XDG_STATE_HOME=" + blocker.string()});
    EXPECT_EQ(outcome.status, 1) << outcome.report();
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.starts_with("vaksotet: cannot make the folder " + blocker.string()))
        << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
}

TEST_F(InstalledGameTest, TheManualPageShowsWithoutWarnings) {
    Command man = tool({"man", "--warnings", "-l", (prefix() / "share/man/man6/vaksotet.6").string()});
    // A fixed, minimal environment, so the rendered page does not depend on the tester's locale or
    // terminal width.
    man.environment = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8", "MANWIDTH=80"};
    const Outcome page = run(man, player.scratch());
    // `run` reports 127 when the child cannot exec the program, which here means man is not on the
    // given PATH.
    if (page.status == 127) GTEST_SKIP() << "man (man-db) is not installed; tools/setup installs it";
    EXPECT_EQ(page.status, 0) << page.report();
    EXPECT_EQ(page.err, "");
    // The page must name the same version the binary reports.
    EXPECT_NE(page.out.find("vaksotet " VAKSOTET_VERSION), std::string::npos) << "the version it describes";
    for (const char* section : {"NAME", "SYNOPSIS", "KEYS", "OPTIONS", "FILES", "ENVIRONMENT", "EXIT STATUS"})
        EXPECT_NE(page.out.find(section), std::string::npos) << section;
}

}  // namespace
}  // namespace install_test
