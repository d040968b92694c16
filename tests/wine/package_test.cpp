// What a Windows player downloads, as `cpack` made it in the Windows build
// folder: the installer run silently into a fresh Wine prefix, the installed
// game played from elsewhere and then uninstalled; the zip unpacked into a
// folder whose name has a space and Hungarian letters, and played from there.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

const fs::path kZip = wine::kWindowsBuild / ("vaksotet-" VAKSOTET_VERSION "-win64.zip");
const fs::path kInstaller = wine::kWindowsBuild / ("vaksotet-" VAKSOTET_VERSION "-win64.exe");

// The files the zip and the installer carry besides the recordings.
const char* const kShipped[] = {
    "vaksotet.exe",
    "OpenAL32.dll",
    "libsndfile-1.dll",
    "libmpg123-0.dll",
    "libmp3lame-0.dll",
    "README.txt",
    "LICENSE.txt",
    "third-party/BUILT-FROM.txt",
    "third-party/openal-soft/COPYING.txt",
    "third-party/libsndfile/COPYING.txt",
    "third-party/mpg123/COPYING.txt",
    "third-party/lame/COPYING.txt",
};

// Menu: New game; Enter cuts the intro short; p speaks the score. 109
// arguments skip the start jingle; the end of the pipe ends the game.
const char* const kEnterEnterP = R"(\r\rp)";
std::vector<std::string> skipJingle() { return std::vector<std::string>(109, "x"); }

// The package is made by `cpack` in the Windows build folder (./check does
// it before these tests); one older than the program would test old code.
void expectMadeFromThisProgram(const fs::path& package) {
    ASSERT_TRUE(fs::is_regular_file(package)) << package << ": run cpack in " << wine::kWindowsBuild;
    EXPECT_GE(fs::last_write_time(package), fs::last_write_time(wine::kWindowsProgram))
        << package << " is older than the program: run cpack in " << wine::kWindowsBuild;
}

// Every file below `folder`, by its path under it.
std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory()) files.insert(entry.path().lexically_relative(folder).generic_string());
    return files;
}

// The program, its DLLs, the texts and the whole tree of the clone's
// recordings, whatever folders it has, among `files`.
void expectEveryShippedFile(const std::set<std::string>& files, const fs::path& where) {
    for (const char* file : kShipped) EXPECT_TRUE(files.count(file)) << file << " not in " << where;
    const std::set<std::string> recordings = filesIn(wine::kSourceDir / "hangok");
    EXPECT_GT(recordings.size(), 0u);
    for (const std::string& recording : recordings)
        EXPECT_TRUE(files.count("hangok/" + recording)) << "hangok/" << recording << " not in " << where;
}

// The prefix's one player's profile: drive_c/users/<name>.
fs::path profileOf(const wine::WineSession& session) {
    for (const auto& entry : fs::directory_iterator(session.driveC() / "users"))
        if (entry.path().filename() != "Public" && entry.is_directory() && !entry.is_symlink()) return entry.path();
    return {};
}

// The program run from `start` as a player starts it there, on OpenAL Soft's
// null output, `keys` (printf's escapes) through a pipe on its standard input.
wine::Finished playFrom(const wine::WineSession& session, const fs::path& start, const fs::path& program,
                        const std::vector<std::string>& arguments, const std::string& keys = "") {
    std::string line = "cd " + wine::shellQuoted(start.string()) + " && printf " + wine::shellQuoted(keys) +
                       " | ALSOFT_DRIVERS=null";
    for (const std::string& word : session.command(program, arguments)) line += " " + wine::shellQuoted(word);
    return wine::WineSession::shell(line);
}

// --version, then a short game from `start`: the score spoken and printed.
void expectPlays(const wine::WineSession& session, const fs::path& start, const fs::path& program) {
    const wine::Finished version = playFrom(session, start, program, {"--version"});
    const wine::Finished linux = wine::WineSession::shell(wine::shellQuoted(VAKSOTET_PROGRAM) + " --version");
    EXPECT_EQ(version.exitCode, 0) << version.output;
    EXPECT_EQ(version.output, linux.output);

    const wine::Finished game = playFrom(session, start, program, skipJingle(), kEnterEnterP);
    EXPECT_EQ(game.exitCode, 0) << game.output;
    EXPECT_EQ(game.output, "0\n") << "the score, spoken and printed, on its line";
}

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(WindowsPackage, InstallsSilentlyForThePlayerPlaysFromElsewhereAndUninstallsEveryFile) {
    expectMadeFromThisProgram(kInstaller);
    wine::WineSession session;
    const fs::path profile = profileOf(session);
    ASSERT_FALSE(profile.empty()) << "no player's profile in " << session.driveC();
    const fs::path installed = profile / "AppData/Local/Programs/Vaksotet";
    const fs::path shortcut = profile / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Vaksötét.lnk";
    const fs::path playFolder = profile / "AppData/Local/Vaksotet";
    const fs::path settings = profile / "AppData/Roaming/Vaksotet";

    const wine::Finished install = session.run(kInstaller, {"/S"});
    ASSERT_EQ(install.exitCode, 0) << install.output;
    const std::set<std::string> files = filesIn(installed);
    expectEveryShippedFile(files, installed);
    EXPECT_TRUE(files.count("uninstall.exe"));
    EXPECT_TRUE(fs::is_regular_file(shortcut)) << "no Start menu entry " << shortcut;

    // Played from another folder: the game plays in its per-user folder, with
    // its own copy of the recordings (Wine makes no links), and writes nothing
    // where it is installed or where it was started. (The profile's Documents
    // is Wine's link to the Linux home: not a folder to play in.)
    const fs::path start = session.driveC() / "start";
    fs::create_directories(start);
    expectPlays(session, start, installed / "vaksotet.exe");
    EXPECT_EQ(filesIn(installed), files) << "nothing written into the installed game";
    EXPECT_TRUE(filesIn(start).empty());
    EXPECT_GT(fs::file_size(playFolder / "szamok.wav"), 44u) << "a header and the spoken number";
    EXPECT_TRUE(fs::is_regular_file(playFolder / "hangok/menu/ujjatek.wav"));

    // The player's settings stay when the game goes.
    fs::create_directories(settings);
    std::ofstream(settings / "config") << "lang = en\n";
    const fs::path uninstaller = installed / "uninstall.exe";
    const wine::Finished uninstall = session.run(uninstaller, {"/S"});
    ASSERT_EQ(uninstall.exitCode, 0) << uninstall.output;
    session.waitForPrograms();  // the uninstaller goes on from a copy of itself
    EXPECT_FALSE(fs::exists(installed)) << "left behind: " << ::testing::PrintToString(filesIn(installed));
    EXPECT_FALSE(fs::exists(shortcut));
    EXPECT_EQ(contents(settings / "config"), "lang = en\n");
    EXPECT_TRUE(fs::exists(playFolder / "szamok.wav"));

    // Unless asked: then they go too.
    ASSERT_EQ(session.run(kInstaller, {"/S"}).exitCode, 0);
    ASSERT_EQ(session.run(uninstaller, {"/S", "/REMOVESETTINGS"}).exitCode, 0);
    session.waitForPrograms();
    EXPECT_FALSE(fs::exists(installed));
    EXPECT_FALSE(fs::exists(settings));
    EXPECT_FALSE(fs::exists(playFolder));
}

TEST(WindowsPackage, TheZipsGamePlaysFromAFolderNamedWithASpaceAndHungarianLetters) {
    expectMadeFromThisProgram(kZip);
    wine::WineSession session;
    const fs::path folder = session.driveC() / "Játékok és Vaksötét";
    fs::create_directories(folder);
    const wine::Finished unpacked = wine::WineSession::shell(
        "cd " + wine::shellQuoted(folder.string()) + " && " + wine::shellQuoted(VAKSOTET_CMAKE) + " -E tar xf " +
        wine::shellQuoted(kZip.string()) + " 2>&1");
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;
    const fs::path game = folder / ("vaksotet-" VAKSOTET_VERSION "-win64");
    const std::set<std::string> files = filesIn(game);
    expectEveryShippedFile(files, kZip);

    // Started in its own folder, as opening vaksotet.exe starts it: the
    // recordings beside it are the working directory's.
    expectPlays(session, game, game / "vaksotet.exe");
    EXPECT_GT(fs::file_size(game / "szamok.wav"), 44u);

    // Started from elsewhere: found from the program's own place.
    const fs::path start = session.driveC() / "elsewhere";
    fs::create_directories(start);
    expectPlays(session, start, game / "vaksotet.exe");
    EXPECT_TRUE(filesIn(start).empty());
    EXPECT_GT(fs::file_size(profileOf(session) / "AppData/Local/Vaksotet/szamok.wav"), 44u);
}

}  // namespace
