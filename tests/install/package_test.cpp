// The Debian package `cpack -G DEB` makes from this build: what it holds,
// what it depends on, and the game unpacked from it played from elsewhere.
#include <gtest/gtest.h>

#include "installed_game.h"

namespace install_test {
namespace {

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// What `dpkg-deb --contents` lists.
void expectTheGamesFiles(const fs::path& package, const fs::path& scratch) {
    const Outcome listing = run(tool({"dpkg-deb", "--contents", package.string()}), scratch);
    ASSERT_EQ(listing.status, 0) << listing.report();
    for (const char* file : {"./usr/bin/vaksotet", "./usr/share/vaksotet/hangok/menu.wav",
                             "./usr/share/vaksotet/hangok/szamok/0.wav", "./usr/share/vaksotet/hangok/zene/",
                             "./usr/share/man/man6/vaksotet.6", "./usr/share/doc/vaksotet/README.md"})
        EXPECT_NE(listing.out.find(file), std::string::npos) << file;
    for (const std::string& file : englishRecordings())
        EXPECT_NE(listing.out.find("./usr/share/vaksotet/hangok/" + file + "\n"), std::string::npos) << file;
}

// The control fields, dependencies as dpkg-shlibdeps found them.
void expectDependenciesOnTheSoundLibraries(const fs::path& package, const fs::path& scratch) {
    const Outcome fields =
        run(tool({"dpkg-deb", "--field", package.string(), "Package", "Section", "Depends"}), scratch);
    ASSERT_EQ(fields.status, 0) << fields.report();
    EXPECT_NE(fields.out.find("Package: vaksotet\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Section: games\n"), std::string::npos) << fields.out;
    for (const char* dependency : {"libopenal1 (>=", "libsndfile1 (>=", "libc6 (>="})
        EXPECT_NE(fields.out.find(dependency), std::string::npos) << fields.out;
}

// One test, so that the package is made once (every test runs in a process of its own).
TEST(PackageTest, HoldsTheGameDependsOnOpenAlSoftAndPlaysUnpackedFromAnotherFolder) {
    test_support::ScratchFolder scratch;
    const Outcome arch = run(tool({"dpkg", "--print-architecture"}), scratch.path());
    const fs::path package = scratch / ("vaksotet_" VAKSOTET_VERSION "_" + firstLine(arch.out) + ".deb");
    const Outcome made = run(tool({VAKSOTET_CPACK, "-G", "DEB", "-B", scratch.path().string(), "--config",
                                   VAKSOTET_BUILD_DIR "/CPackConfig.cmake"}),
                             scratch.path(), std::chrono::seconds(240));
    ASSERT_EQ(made.status, 0) << made.report();
    ASSERT_TRUE(fs::is_regular_file(package)) << "no " << package << "\n" << made.report();

    expectTheGamesFiles(package, scratch.path());
    expectDependenciesOnTheSoundLibraries(package, scratch.path());

    const fs::path root = scratch / "unpacked";
    const Outcome unpacked = run(tool({"dpkg-deb", "--extract", package.string(), root.string()}), scratch.path());
    ASSERT_EQ(unpacked.status, 0) << unpacked.report();
    expectScoreSpokenInThePerUserFolder(Player(root / "usr/bin/vaksotet"), root / "usr/share/vaksotet/hangok");
}

}  // namespace
}  // namespace install_test
