// The installed game started as a new player starts it: from a folder of
// their own, with a fresh home and nothing else in the environment, on
// OpenAL Soft's null output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"
#include "support/scratch_folder.h"

namespace install_test {

namespace fs = std::filesystem;

// Menu: New game; Enter cuts the intro short; p speaks the score. 109
// arguments skip the start jingle; the end of the pipe ends the game.
inline const std::string kEnterEnterP = "\r\rp";
inline std::vector<std::string> skipJingle() { return std::vector<std::string>(109, "x"); }

class Player {
public:
    explicit Player(fs::path program) : program_(std::move(program)) {}

    const fs::path& home() const { return home_; }
    const fs::path& start() const { return start_; }
    fs::path userFolder() const { return home_ / ".local/state/vaksotet"; }
    const fs::path& scratch() const { return scratch_.path(); }

    // `env -i HOME=... ALSOFT_DRIVERS=null [more] program arguments...`, run from start().
    Outcome play(const std::vector<std::string>& arguments, const std::string& input = "",
                 const std::vector<std::string>& more = {}) const {
        Command command;
        command.words = {program_.string()};
        command.words.insert(command.words.end(), arguments.begin(), arguments.end());
        command.folder = start_;
        command.input = input;
        std::vector<std::string> environment{"HOME=" + home_.string(), "ALSOFT_DRIVERS=null"};
        // The sanitizer build's settings (leak suppressions) go along.
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
        environment.insert(environment.end(), more.begin(), more.end());
        command.environment = environment;
        return run(command, scratch_ / "logs");
    }

private:
    test_support::ScratchFolder scratch_;
    fs::path program_;
    fs::path home_ = scratch_.folder("home");
    fs::path start_ = scratch_.folder("start");
    fs::path logs_ = scratch_.folder("logs");
};

// Everything in `folder`, by name.
inline std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every English twin the clone's hangok/en/ holds (the tests run from the
// repository root), by its path under hangok/: "en/menu/sugo.wav".
inline std::vector<std::string> englishRecordings() {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator("hangok/en"))
        if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative("hangok").string());
    std::sort(files.begin(), files.end());
    return files;
}

// A piped game spoke the score from `recordings` and wrote it into the per-user folder only.
inline void expectScoreSpokenInThePerUserFolder(const Player& player, const fs::path& recordings) {
    const Outcome game = player.play(skipJingle(), kEnterEnterP, {"VAKSOTET_TRACE=game.trace"});
    ASSERT_EQ(game.status, 0) << game.report();
    EXPECT_EQ(game.out, "0\n") << "the score, spoken and printed, on its line";
    EXPECT_EQ(game.err, "");
    const std::string trace = contents(player.start() / "game.trace");
    EXPECT_NE(trace.find("PlaySound szamok.wav async"), std::string::npos) << trace;
    EXPECT_NE(trace.find("play2D zenemotor hangok/menu/"), std::string::npos) << trace;

    EXPECT_EQ(namesIn(player.start()), std::vector<std::string>{"game.trace"})
        << "only the trace the player asked for, where the player asked for it";
    const fs::path folder = player.userFolder();
    EXPECT_GT(fs::file_size(folder / "szamok.wav"), 44u) << "a header and the spoken number";
    ASSERT_TRUE(fs::is_symlink(folder / "hangok"));
    EXPECT_EQ(fs::read_symlink(folder / "hangok"), recordings);
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << "private to the player";
    EXPECT_FALSE(fs::exists(recordings / "szamok.wav"));
    EXPECT_FALSE(fs::exists(recordings.parent_path() / "szamok.wav"));
}

}  // namespace install_test
