// What a Windows player downloads, as `cpack` made it in the Windows build
// folder: the installer run silently into a fresh Wine prefix, the installed
// game played from elsewhere and then uninstalled; an older version upgraded,
// a running game left alone, the game's language written to its settings;
// the zip unpacked into a folder whose name has a space and Hungarian
// letters, and played from there; the program's version and manifest, the
// licences and the libraries' sources beside the packages.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "pe_resources.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

const fs::path kZip = wine::kWindowsBuild / ("vaksotet-" VAKSOTET_VERSION "-win64.zip");
const fs::path kInstaller = wine::kWindowsBuild / ("vaksotet-" VAKSOTET_VERSION "-win64.exe");
const fs::path kSourcesZip = wine::kWindowsBuild / ("vaksotet-" VAKSOTET_VERSION "-win64-sources.zip");

// The installer's exit codes besides 0.
constexpr int kInstallerFailed = 2;
constexpr int kGameRunning = 3;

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

// Where the installer puts things in a prefix, for its one player.
struct Places {
    explicit Places(const wine::WineSession& session) : profile(profileOf(session)) {}
    fs::path profile;
    fs::path installed = profile / "AppData/Local/Programs/Vaksotet";
    fs::path startMenu = profile / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs";
    fs::path shortcut = startMenu / "Vaksötét.lnk";
    fs::path englishShortcut = startMenu / "Vaksötét (English).lnk";
    fs::path playFolder = profile / "AppData/Local/Vaksotet";
    fs::path settings = profile / "AppData/Roaming/Vaksotet";
    fs::path config = settings / "config";
};

// `ascii` as UTF-16LE bytes, as a shortcut keeps its arguments.
std::string utf16le(const std::string& ascii) {
    std::string bytes;
    for (char c : ascii) bytes += {c, '\0'};
    return bytes;
}

// The value `name` of the registry key `key` (its path with single
// backslashes) in the prefix's user.reg, as Wine writes it there ("text",
// dword:...), or empty. Wine saves the registry when its server ends.
std::string userRegistryValue(const wine::WineSession& session, const std::string& key, const std::string& name) {
    std::string header = "[";
    for (char c : key) header += c == '\\' ? std::string("\\\\") : std::string(1, c);
    header += "]";
    std::ifstream reg(session.driveC().parent_path() / "user.reg");
    bool inKey = false;
    for (std::string line; std::getline(reg, line);) {
        if (line.starts_with("[")) inKey = line.starts_with(header);
        else if (inKey && line.starts_with("\"" + name + "\"=")) return line.substr(name.size() + 3);
    }
    return {};
}
const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vaksotet";

// An installer of an "older version" of the game, made by cpack from this
// build with another version and one file more, in a folder of its own
// (a file and a folder that the real installer lacks).
fs::path olderInstaller(const fs::path& folder) {
    const fs::path script = folder / "one-file-more.cmake";
    std::ofstream(script) << "file(WRITE \"${CPACK_TEMPORARY_DIRECTORY}/old-only/only-in-0.9.txt\" \"0.9\")\n";
    const wine::Finished made = wine::WineSession::shell(
        wine::shellQuoted(VAKSOTET_CPACK) + " --config " +
        wine::shellQuoted((wine::kWindowsBuild / "CPackConfig.cmake").string()) + " -G NSIS -B " +
        wine::shellQuoted(folder.string()) +
        " -D CPACK_PACKAGE_VERSION=0.9.0 -D CPACK_PACKAGE_FILE_NAME=vaksotet-0.9.0-win64"
        " -D CPACK_PRE_BUILD_SCRIPTS=" + wine::shellQuoted(script.string()) + " 2>&1");
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return folder / "vaksotet-0.9.0-win64.exe";
}

// The installed game, started from `start` with its standard input a pipe
// this holds open, traced into `trace`: it stays at its main menu until
// `close` ends its input.
class RunningGame {
public:
    RunningGame(const wine::WineSession& session, const fs::path& start, const fs::path& program,
                const fs::path& trace) {
        std::string line = "cd " + wine::shellQuoted(start.string()) +
                           " && ALSOFT_DRIVERS=null VAKSOTET_TRACE=" + wine::shellQuoted(trace.string());
        for (const std::string& word : session.command(program, skipJingle())) line += " " + wine::shellQuoted(word);
        pipe_ = ::popen((line + " >/dev/null 2>&1").c_str(), "w");
    }
    ~RunningGame() { close(); }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    // The end of its input, which ends the game (status 0); waits for it.
    int close() {
        if (pipe_ == nullptr) return -1;
        const int status = ::pclose(pipe_);
        pipe_ = nullptr;
        return status;
    }
    bool started() const { return pipe_ != nullptr; }

private:
    std::FILE* pipe_ = nullptr;
};

// Waits up to a minute for `trace` to hold `text` (the game has got that far).
bool waitForTrace(const fs::path& trace, const std::string& text) {
    for (int tenth = 0; tenth < 600; ++tenth) {
        if (contents(trace).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The zip unpacked into `folder`: the folder it makes.
fs::path unpackZip(const fs::path& zip, const fs::path& folder) {
    const wine::Finished unpacked = wine::WineSession::shell(
        "cd " + wine::shellQuoted(folder.string()) + " && " + wine::shellQuoted(VAKSOTET_CMAKE) + " -E tar xf " +
        wine::shellQuoted(zip.string()) + " 2>&1");
    EXPECT_EQ(unpacked.exitCode, 0) << unpacked.output;
    return folder / zip.stem();
}
fs::path unpackZip(const fs::path& folder) { return unpackZip(kZip, folder); }

TEST(WindowsPackage, InstallsSilentlyForThePlayerPlaysFromElsewhereAndUninstallsEveryFile) {
    expectMadeFromThisProgram(kInstaller);
    wine::WineSession session;
    const Places places(session);
    ASSERT_FALSE(places.profile.empty()) << "no player's profile in " << session.driveC();
    const fs::path& installed = places.installed;
    const fs::path& shortcut = places.shortcut;
    const fs::path& playFolder = places.playFolder;
    const fs::path& settings = places.settings;

    const wine::Finished install = session.run(kInstaller, {"/S"});
    ASSERT_EQ(install.exitCode, 0) << install.output;
    const std::set<std::string> files = filesIn(installed);
    expectEveryShippedFile(files, installed);
    EXPECT_TRUE(files.count("uninstall.exe"));
    EXPECT_TRUE(fs::is_regular_file(shortcut)) << "no Start menu entry " << shortcut;
    EXPECT_TRUE(fs::is_regular_file(places.englishShortcut)) << "no Start menu entry " << places.englishShortcut;
    EXPECT_FALSE(fs::exists(places.config)) << "a silent install without /LANG leaves the language alone";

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
    EXPECT_FALSE(fs::exists(places.englishShortcut));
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

TEST(WindowsPackage, UpgradesAnOlderVersionInPlaceAndLeavesNoneOfEitherVersionsFilesWhenUninstalled) {
    expectMadeFromThisProgram(kInstaller);
    test_support::ScratchFolder scratch;
    const fs::path older = olderInstaller(scratch.path());
    ASSERT_TRUE(fs::is_regular_file(older));
    const std::set<std::string> shipped = filesIn(unpackZip(scratch.path()));
    wine::WineSession session;
    const Places places(session);

    ASSERT_EQ(session.run(older, {"/S"}).exitCode, 0);
    ASSERT_TRUE(fs::is_regular_file(places.installed / "old-only/only-in-0.9.txt"));

    // A game running from the install stops the upgrade, which changes nothing.
    const fs::path start = session.driveC() / "start";
    fs::create_directories(start);
    const fs::path trace = scratch.path() / "trace.log";
    {
        RunningGame game(session, start, places.installed / "vaksotet.exe", trace);
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(waitForTrace(trace, " create ")) << "the game did not start:\n" << contents(trace);
        EXPECT_EQ(session.run(kInstaller, {"/S"}).exitCode, kGameRunning);
        EXPECT_TRUE(fs::is_regular_file(places.installed / "old-only/only-in-0.9.txt"));
        EXPECT_EQ(game.close(), 0) << "the game ends at the end of its input";
    }

    // Closed, it is upgraded: the older version's uninstaller has removed its
    // files first, so the folder holds exactly the new version's.
    ASSERT_EQ(session.run(kInstaller, {"/S"}).exitCode, 0);
    std::set<std::string> expected = shipped;
    expected.insert("uninstall.exe");
    EXPECT_EQ(filesIn(places.installed), expected);
    EXPECT_FALSE(fs::exists(places.installed / "old-only"));
    EXPECT_TRUE(fs::is_regular_file(places.shortcut));
    session.waitForPrograms();
    EXPECT_EQ(userRegistryValue(session, kUninstallKey, "DisplayVersion"), "\"" VAKSOTET_VERSION "\"")
        << "Apps & features lists the new version";

    ASSERT_EQ(session.run(places.installed / "uninstall.exe", {"/S"}).exitCode, 0);
    session.waitForPrograms();
    EXPECT_FALSE(fs::exists(places.installed)) << "left behind: " << ::testing::PrintToString(filesIn(places.installed));
    EXPECT_FALSE(fs::exists(places.shortcut));
    EXPECT_FALSE(fs::exists(places.englishShortcut));
    EXPECT_EQ(userRegistryValue(session, kUninstallKey, "DisplayVersion"), "");
}

TEST(WindowsPackage, EnglishChosenSilentlyTakesThePlaceOfTheConfigsLangLineAndKeepsEveryOtherByte) {
    expectMadeFromThisProgram(kInstaller);
    wine::WineSession session;
    const Places places(session);
    fs::create_directories(places.settings);
    // Saved by Notepad (a byte-order mark, CRLF), edited elsewhere (LF), a
    // later lang line, a name the game does not know as lang, no line end at
    // the end.
    const std::string before =
        "\xEF\xBB\xBFlang = hu\r\n# headphones\r\ndevice = Hangszórók (Realtek(R) Audio)\n"
        "LANG = hu\r\n  lang=hu   # again\nmusic-volume = -6";
    std::ofstream(places.config, std::ios::binary) << before;

    ASSERT_EQ(session.run(kInstaller, {"/S", "/LANG=en"}).exitCode, 0);
    EXPECT_EQ(contents(places.config),
              "\xEF\xBB\xBFlang = en\r\n# headphones\r\ndevice = Hangszórók (Realtek(R) Audio)\n"
              "LANG = hu\r\nmusic-volume = -6");
    // Both Start menu entries: the configured language, and English.
    const std::string english = contents(places.englishShortcut);
    EXPECT_NE(english.find(utf16le("--lang=en")), std::string::npos) << "the English entry starts --lang=en";
    const std::string plain = contents(places.shortcut);
    ASSERT_FALSE(plain.empty()) << "no Start menu entry " << places.shortcut;
    EXPECT_EQ(plain.find(utf16le("--lang")), std::string::npos);

    // A language the game does not speak stops the installer before it
    // changes anything; a config with no lang line gets one at its end.
    EXPECT_EQ(session.run(kInstaller, {"/S", "/LANG=de"}).exitCode, kInstallerFailed);
    std::ofstream(places.config, std::ios::binary) << "hrtf = on";
    ASSERT_EQ(session.run(kInstaller, {"/S", "/LANG=hu"}).exitCode, 0);
    EXPECT_EQ(contents(places.config), "hrtf = on\r\nlang = hu\r\n");
    fs::remove(places.config);
    ASSERT_EQ(session.run(kInstaller, {"/S", "/LANG=en"}).exitCode, 0);
    EXPECT_EQ(contents(places.config), "lang = en\r\n");
}

// The files sources.sha256 names for the four LGPL libraries, with their SHA-256.
std::map<std::string, std::string> lgplSources() {
    std::map<std::string, std::string> files;
    std::ifstream list(wine::kSourceDir / "tools/windows/sources.sha256");
    for (std::string hash, file; list >> hash;) {
        if (hash.starts_with("#")) {
            std::getline(list, file);
            continue;
        }
        list >> file;
        for (const char* library : {"openal-soft_", "libsndfile_", "mpg123_", "lame_"})
            if (file.starts_with(library)) files[file] = hash;
    }
    return files;
}

TEST(WindowsPackage, CarriesEveryLicenceAndTheLgplLibrariesSourcesGoBesideIt) {
    expectMadeFromThisProgram(kZip);
    expectMadeFromThisProgram(kSourcesZip);
    test_support::ScratchFolder scratch;
    const fs::path game = unpackZip(scratch.path());

    // winpthreads, linked into the program: its notice, named in LICENSE.txt.
    const std::string notice = contents(game / "third-party/winpthreads/debian-copyright.txt");
    EXPECT_NE(notice.find("Files: mingw-w64-libraries/winpthreads/*"), std::string::npos);
    EXPECT_NE(notice.find("Permission is hereby granted, free of charge"), std::string::npos) << "the licence's text";
    const std::string license = contents(game / "LICENSE.txt");
    EXPECT_TRUE(license.starts_with(contents(wine::kSourceDir / "LICENSE").substr(0, 200)));
    for (const char* part : {"winpthreads", "third-party\\winpthreads\\debian-copyright.txt", "OpenAL Soft",
                             "libsndfile", "mpg123", "LAME", "vaksotet-" VAKSOTET_VERSION "-win64-sources.zip"})
        EXPECT_NE(license.find(part), std::string::npos) << "LICENSE.txt does not name " << part;

    // The sources: every file the LGPL libraries were built from, as verified.
    const std::map<std::string, std::string> expected = lgplSources();
    ASSERT_EQ(expected.size(), 10u) << "OpenAL Soft's tarball, three files each for the other three";
    const std::string builtFrom = contents(game / "third-party/BUILT-FROM.txt");
    EXPECT_NE(builtFrom.find("vaksotet-<version>-win64-sources.zip"), std::string::npos);
    const fs::path sources = unpackZip(kSourcesZip, scratch.path());
    for (const auto& [file, hash] : expected) {
        EXPECT_NE(builtFrom.find(file + "  SHA-256 " + hash), std::string::npos) << "BUILT-FROM.txt: " << file;
        const wine::Finished sum =
            wine::WineSession::shell("sha256sum " + wine::shellQuoted((sources / file).string()) + " 2>&1");
        EXPECT_EQ(sum.output.substr(0, 64), hash) << file << ": " << sum.output;
    }
    EXPECT_EQ(contents(sources / "recipe/tools/build-windows"), contents(wine::kSourceDir / "tools/build-windows"));
    EXPECT_TRUE(fs::is_regular_file(sources / "README.txt"));
}

TEST(WindowsPackage, TheZipsReadmeSaysFirstHowToPlayInEnglish) {
    expectMadeFromThisProgram(kZip);
    test_support::ScratchFolder scratch;
    std::ifstream readme(unpackZip(scratch.path()) / "README.txt");
    std::string firstLines;
    for (std::string line; firstLines.size() < 600 && std::getline(readme, line);) firstLines += line + "\n";
    for (const char* way : {"Vaksötét (English)", "vaksotet --lang=en", "lang = en", "%APPDATA%\\Vaksotet\\config"})
        EXPECT_NE(firstLines.find(way), std::string::npos) << way << " not in the first lines:\n" << firstLines;
}

// LICENSE's copyright line.
std::string copyrightLine() {
    std::ifstream license(wine::kSourceDir / "LICENSE");
    for (std::string line; std::getline(license, line);)
        if (line.rfind("Copyright ", 0) == 0) return line;
    return {};
}

TEST(WindowsPackage, TheShippedProgramNamesItsVersionAndPublisherAndAsksForUtf8AsThePlayer) {
    expectMadeFromThisProgram(kZip);
    test_support::ScratchFolder scratch;
    const std::string image = contents(unpackZip(scratch.path()) / "vaksotet.exe");
    ASSERT_FALSE(image.empty());

    const std::optional<std::string> versionBlock = pe::resource(image, pe::kVersion, 1);
    ASSERT_TRUE(versionBlock) << "vaksotet.exe has no version resource";
    pe::Version version = pe::version(*versionBlock);
    std::ostringstream fixed;
    fixed << version.file[0] << '.' << version.file[1] << '.' << version.file[2];
    EXPECT_EQ(fixed.str(), VAKSOTET_VERSION);
    EXPECT_EQ(version.file[3], 0);
    for (int part = 0; part < 4; ++part) EXPECT_EQ(version.product[part], version.file[part]);
    const std::string copyright = copyrightLine();
    ASSERT_FALSE(copyright.empty()) << "LICENSE has no copyright line";
    const std::map<std::string, std::string> expected = {
        {"FileVersion", VAKSOTET_VERSION},
        {"ProductVersion", VAKSOTET_VERSION},
        {"ProductName", "Vaksötét"},
        {"OriginalFilename", "vaksotet.exe"},
        {"LegalCopyright", copyright},
        {"CompanyName", "The Vaksötét authors"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(version.strings[key], value) << key;
    EXPECT_FALSE(version.strings["FileDescription"].empty());

    const std::optional<std::string> manifest = pe::resource(image, pe::kManifest, 1);
    ASSERT_TRUE(manifest) << "vaksotet.exe has no manifest";
    for (const char* part : {
             R"(<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>)",
             R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
             R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
             R"(version=")" VAKSOTET_VERSION R"(.0")",
         })
        EXPECT_NE(manifest->find(part), std::string::npos) << "the manifest lacks " << part << ":\n" << *manifest;
}

TEST(WindowsPackage, TheZipsGamePlaysFromAFolderNamedWithASpaceAndHungarianLetters) {
    expectMadeFromThisProgram(kZip);
    wine::WineSession session;
    const fs::path folder = session.driveC() / "Játékok és Vaksötét";
    fs::create_directories(folder);
    const fs::path game = unpackZip(folder);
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
