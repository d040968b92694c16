// The Debian packages `cpack` makes from this build: what they hold and
// depend on, what Debian's package checker says of them, and the game
// installed from them with dpkg into a scratch root and played from
// /usr/games, its program hardened.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

#include "installed_game.h"

namespace install_test {
namespace {

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Packages {
    fs::path program, data;
};

// What `dpkg-deb --contents` lists.
std::string contentsOf(const fs::path& package, const fs::path& scratch) {
    const Outcome listing = run(tool({"dpkg-deb", "--contents", package.string()}), scratch);
    EXPECT_EQ(listing.status, 0) << listing.report();
    return listing.out;
}

void expectTheGamesFilesInTheirDebianPlaces(const Packages& packages, const fs::path& scratch) {
    const std::string program = contentsOf(packages.program, scratch);
    for (const char* file : {"./usr/games/vaksotet", "./usr/share/man/man6/vaksotet.6.gz",
                             "./usr/share/doc/vaksotet/copyright", "./usr/share/doc/vaksotet/changelog.gz",
                             "./usr/share/doc/vaksotet/README.md"})
        EXPECT_TRUE(holds(program, file)) << file << " in\n" << program;
    for (const char* file : {"hangok", "./usr/bin/", "vaksotet.6\n"})
        EXPECT_FALSE(holds(program, file)) << file << " in\n" << program;

    const std::string data = contentsOf(packages.data, scratch);
    for (const char* file : {"./usr/share/doc/vaksotet-data/copyright", "./usr/share/doc/vaksotet-data/changelog.gz"})
        EXPECT_TRUE(holds(data, file)) << file << " in\n" << data;
    // The whole tree of recordings, whatever folders it has.
    const fs::path recordings = fs::path(VAKSOTET_SOURCE_DIR) / "hangok";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(recordings)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const std::string path = "./usr/share/games/vaksotet/hangok/" + fs::relative(entry.path(), recordings).string();
        EXPECT_TRUE(holds(data, path + "\n")) << path;
    }
    EXPECT_GT(files, 0) << "no recordings in " << recordings;
    for (const std::string& file : englishRecordings())
        EXPECT_TRUE(holds(data, "./usr/share/games/vaksotet/hangok/" + file + "\n")) << file;
    EXPECT_FALSE(holds(data, "./usr/games/")) << data;
}

std::string fieldsOf(const fs::path& package, const fs::path& scratch) {
    const Outcome fields = run(tool({"dpkg-deb", "--field", package.string(), "Package", "Architecture", "Section",
                                     "Maintainer", "Depends"}),
                               scratch);
    EXPECT_EQ(fields.status, 0) << fields.report();
    return fields.out;
}

// The program depends on its recordings of the same version and on the
// libraries dpkg-shlibdeps found; the recordings are one package for every
// architecture.
void expectTheFields(const Packages& packages, const fs::path& scratch) {
    const std::string program = fieldsOf(packages.program, scratch);
    for (const std::string field : {"Package: vaksotet\n", "Section: games\n", "Maintainer: ",
                                    "vaksotet-data (= " VAKSOTET_VERSION ")", "libopenal1 (>=", "libsndfile1 (>=",
                                    "libc6 (>="})
        EXPECT_TRUE(holds(program, field)) << field << " in\n" << program;
    const std::string data = fieldsOf(packages.data, scratch);
    for (const std::string field : {"Package: vaksotet-data\n", "Architecture: all\n", "Section: games\n"})
        EXPECT_TRUE(holds(data, field)) << field << " in\n" << data;
    EXPECT_FALSE(holds(data, "Depends:")) << data;
}

// Debian's package checker: no error and no warning (informational tags are shown).
void expectLintianClean(const Packages& packages, const fs::path& scratch) {
    const Outcome lintian = run(tool({"lintian", "--display-info", "--fail-on", "error,warning",
                                      packages.program.string(), packages.data.string()}),
                                scratch, std::chrono::seconds(240));
    if (lintian.status == 127) FAIL() << "lintian is not installed; tools/setup installs it";
    EXPECT_EQ(lintian.status, 0) << lintian.report();
    EXPECT_FALSE(std::regex_search(lintian.out, std::regex("^[EW]: ", std::regex::multiline))) << lintian.out;
    std::cout << "lintian:\n" << lintian.out;
}

// Installs both packages with dpkg into an empty root of its own; the
// libraries they depend on are the host's, so dpkg is told to go on without
// them in its database.
void installWithDpkg(const Packages& packages, const fs::path& root, const fs::path& scratch) {
    for (const char* folder : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
        fs::create_directories(root / folder);
    std::ofstream(root / "var/lib/dpkg/status").flush();
    const Outcome installed =
        run(tool({"dpkg", "--root=" + root.string(), "--log=" + (scratch / "dpkg.log").string(), "--force-not-root",
                  "--force-depends", "--install", packages.data.string(), packages.program.string()}),
            scratch, std::chrono::seconds(120));
    ASSERT_EQ(installed.status, 0) << installed.report();
    const Outcome status = run(tool({"dpkg-query", "--admindir=" + (root / "var/lib/dpkg").string(), "--show",
                                     "--showformat=${Package} ${Version} ${Status}\n", "vaksotet", "vaksotet-data"}),
                               scratch);
    EXPECT_EQ(status.out, "vaksotet " VAKSOTET_VERSION " install ok installed\nvaksotet-data " VAKSOTET_VERSION
                          " install ok installed\n")
        << status.report();
}

// PIE, stack protector, fortified functions, read-only relocations bound at
// start. The control flow check is left out: Debian 12's C library start
// files (crt1.o, crti.o) carry no CET marking, so no program linked there
// has it, whatever it is compiled with.
void expectHardened(const fs::path& program, const fs::path& scratch) {
    const Outcome check = run(tool({"hardening-check", "--nocfprotection", program.string()}), scratch);
    if (check.status == 127) FAIL() << "hardening-check (devscripts) is not installed; tools/setup installs it";
    EXPECT_EQ(check.status, 0) << check.report();
    for (const char* line : {"Position Independent Executable: yes", "Stack protected: yes",
                             "Fortify Source functions: yes", "Read-only relocations: yes", "Immediate binding: yes"})
        EXPECT_TRUE(holds(check.out, line)) << line << " in\n" << check.out;
    std::cout << check.out;
}

// One test, so that the packages are made once (every test runs in a process of its own).
TEST(PackageTest, PassesLintianInstallsWithDpkgAndPlaysFromUsrGames) {
    test_support::ScratchFolder scratch;
    const Outcome arch = run(tool({"dpkg", "--print-architecture"}), scratch.path());
    const Packages packages{scratch / ("vaksotet_" VAKSOTET_VERSION "_" + firstLine(arch.out) + ".deb"),
                            scratch / ("vaksotet-data_" VAKSOTET_VERSION "_all.deb")};
    const Outcome made = run(tool({VAKSOTET_CPACK, "-G", "DEB", "-B", scratch.path().string(), "--config",
                                   VAKSOTET_BUILD_DIR "/CPackConfig.cmake"}),
                             scratch.path(), std::chrono::seconds(240));
    ASSERT_EQ(made.status, 0) << made.report();
    for (const fs::path& package : {packages.program, packages.data})
        ASSERT_TRUE(fs::is_regular_file(package)) << "no " << package << "\n" << made.report();

    expectTheGamesFilesInTheirDebianPlaces(packages, scratch.path());
    expectTheFields(packages, scratch.path());
    // Debian's checks judge the packages of the release build, the ones
    // shipped; a sanitizer or Debug build is built otherwise on purpose.
    if (VAKSOTET_RELEASE_BUILD) expectLintianClean(packages, scratch.path());

    const fs::path root = scratch / "root";
    installWithDpkg(packages, root, scratch.path());
    if (VAKSOTET_RELEASE_BUILD) expectHardened(root / "usr/games/vaksotet", scratch.path());
    expectScoreSpokenInThePerUserFolder(Player(root / "usr/games/vaksotet"), root / "usr/share/games/vaksotet/hangok");
}

// The copyright file's paragraphs: each "Files:" list with its "License:".
struct CopyrightParagraph {
    std::vector<std::string> files;
    std::string license;
};

std::vector<CopyrightParagraph> filesParagraphs(const fs::path& copyright) {
    std::vector<CopyrightParagraph> paragraphs;
    std::ifstream in(copyright);
    std::string line;
    bool inFiles = false;
    while (std::getline(in, line)) {
        if (line.starts_with("Files:")) {
            paragraphs.emplace_back();
            std::istringstream words(line.substr(6));
            for (std::string word; words >> word;) paragraphs.back().files.push_back(word);
            inFiles = true;
        } else if (inFiles && line.starts_with(" ")) {
            std::istringstream words(line);
            for (std::string word; words >> word;) paragraphs.back().files.push_back(word);
        } else {
            inFiles = false;
            if (!paragraphs.empty() && paragraphs.back().license.empty() && line.starts_with("License:"))
                paragraphs.back().license = line.substr(9);
        }
    }
    return paragraphs;
}

// Music rendered with the GPL-2 sound font carries its samples: every
// recording made from a recipe with a `score` layer, and its English twin,
// must be named so in the packages' copyright file, whichever folder of
// hangok/ it goes to.
TEST(PackageTest, TheCopyrightFileNamesEveryRecordingRenderedWithTheSoundFont) {
    const fs::path source = VAKSOTET_SOURCE_DIR;
    const auto paragraphs = filesParagraphs(source / "packaging/copyright");
    ASSERT_FALSE(paragraphs.empty());
    EXPECT_EQ(paragraphs.front().files, std::vector<std::string>{"*"});
    EXPECT_EQ(paragraphs.front().license, "Expat");

    auto licenseOf = [&](const std::string& recording) {
        std::string license;  // the last paragraph that matches wins
        for (const auto& paragraph : paragraphs)
            for (const auto& pattern : paragraph.files)
                if (::fnmatch(pattern.c_str(), recording.c_str(), 0) == 0) license = paragraph.license;
        return license;
    };
    const fs::path recipes = source / "sounds/recipes";
    int scored = 0;
    for (const auto& entry : fs::recursive_directory_iterator(recipes)) {
        if (entry.path().extension() != ".recipe") continue;
        const std::string text = contents(entry.path());
        const bool hasScore = text.starts_with("score ") || holds(text, "\nscore ");
        fs::path recording = "hangok" / fs::relative(entry.path(), recipes);
        recording.replace_extension();  // zene/intro.mp3.recipe -> zene/intro.mp3
        if (hasScore) ++scored;
        // A speaking recording's English twin shares its music.
        for (const fs::path& name : {recording, "hangok/en" / fs::relative(recording, "hangok")})
            EXPECT_EQ(licenseOf(name.string()), hasScore ? "Expat and GPL-2" : "Expat") << name;
    }
    EXPECT_GT(scored, 0) << "no recipe renders a score";
}

}  // namespace
}  // namespace install_test
