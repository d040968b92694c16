// The mixing queue the game asks OpenAL Soft for, and the player's say over
// it, through the real library: each device opened in a process of its own,
// with the player's files in a home of its own (POSIX: posix_spawn, fork).
#include "platform/sound/latency_config.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/sound/openal_device.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

// OpenAL Soft reads its configuration once per process, so each device is
// opened in a fresh one: this test program started again with
// VAKSOTET_LATENCY_PROBE=low|normal opens the device, prints its latency and
// ALSOFT_CONF as it is after the opening, and ends before any test runs.
[[maybe_unused]] const bool probed = [] {
    const char* mode = std::getenv("VAKSOTET_LATENCY_PROBE");
    if (mode == nullptr) return false;
    SoundSettings settings;
    settings.latency = std::string_view(mode) == "normal" ? LatencyMode::normal : LatencyMode::low;
    auto device = OpenAlDevice::open(settings);
    const auto latency = device ? device->latencyMs() : std::nullopt;
    const char* conf = std::getenv("ALSOFT_CONF");
    std::printf("%f\n%s\n", latency.value_or(-1.0), conf != nullptr ? conf : "(unset)");
    std::fflush(stdout);
    device.reset();
    std::_Exit(0);
}();

struct Probe {
    double latencyMs = -1;
    std::string alsoftConfAfter;
};

// Opens the device in a fresh process with these variables set (an empty value unsets).
Probe probeDevice(const std::string& mode, const std::map<std::string, std::string>& variables) {
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) env[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : variables) {
        if (value.empty()) env.erase(name);
        else env[name] = value;
    }
    env["VAKSOTET_LATENCY_PROBE"] = mode;
    env["ALSOFT_DRIVERS"] = "null";
    std::vector<std::string> texts;
    for (const auto& [name, value] : env) texts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& text : texts) envp.push_back(text.data());
    envp.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    char* argv[] = {self.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string output;
    char buffer[512];
    for (ssize_t count; (count = ::read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, count);
    ::close(out[0]);
    if (spawned != 0) return {};
    int status = 0;
    ::waitpid(pid, &status, 0);
    Probe probe;
    const auto newline = output.find('\n');
    if (newline == std::string::npos) return probe;
    probe.latencyMs = std::stod(output.substr(0, newline));
    probe.alsoftConfAfter = output.substr(newline + 1);
    if (!probe.alsoftConfAfter.empty() && probe.alsoftConfAfter.back() == '\n') probe.alsoftConfAfter.pop_back();
    return probe;
}

// A home, a config home and a temporary folder of its own, so the machine's
// and the developer's OpenAL Soft files play no part.
class PlayerFolders : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vaksotet-latency-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "home/.config");
        fs::create_directories(root_ / "tmp");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path home() const { return root_ / "home"; }
    fs::path tmp() const { return root_ / "tmp"; }
    void write(const fs::path& file, const std::string& text) const { std::ofstream(file) << text; }
    std::map<std::string, std::string> variables() const {
        return {{"HOME", home().string()}, {"TMPDIR", tmp().string()}, {"XDG_CONFIG_HOME", ""},
                {"XDG_CONFIG_DIRS", (root_ / "xdg").string()}, {"ALSOFT_CONF", ""}};
    }
    std::size_t filesIn(const fs::path& dir) const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    fs::path root_;
};

TEST_F(PlayerFolders, LowLatencyIsAtMost16MsAndLeavesNoFileBehind) {
    const Probe low = probeDevice("low", variables());
    const Probe normal = probeDevice("normal", variables());
    EXPECT_GT(low.latencyMs, 0.0);
    EXPECT_LE(low.latencyMs, 16.0);
    EXPECT_GT(normal.latencyMs, 40.0);  // OpenAL Soft's own: 2 of 3 periods of 1024 frames
    EXPECT_EQ(low.alsoftConfAfter, "(unset)");
    EXPECT_EQ(filesIn(tmp()), 0u);
}

TEST_F(PlayerFolders, ThePlayersOwnPeriodWins) {
    write(home() / ".alsoftrc", "[general]\nperiod_size = 1024\nperiods = 3\n");
    const Probe probe = probeDevice("low", variables());
    const Probe normal = probeDevice("normal", variables());
    EXPECT_GT(probe.latencyMs, 40.0);
    EXPECT_DOUBLE_EQ(probe.latencyMs, normal.latencyMs);
}

TEST_F(PlayerFolders, ThePlayersOwnAlsoftConfIsKeptAndHonoured) {
    const fs::path own = root_ / "own.conf";
    write(own, "periods = 2\n");
    auto vars = variables();
    vars["ALSOFT_CONF"] = own.string();
    const Probe probe = probeDevice("low", vars);
    // 256 frames from the game, 2 periods from the player: one period ahead.
    EXPECT_GT(probe.latencyMs, 0.0);
    EXPECT_LT(probe.latencyMs, 8.0);
    EXPECT_EQ(probe.alsoftConfAfter, own.string());
    EXPECT_EQ(filesIn(tmp()), 0u);
}

TEST_F(PlayerFolders, FilesOfKilledGamesGoAtTheNextStart) {
    pid_t dead = ::fork();
    if (dead == 0) std::_Exit(0);
    ::waitpid(dead, nullptr, 0);
    const fs::path stale = tmp() / (configFilePrefix(dead) + "abc123");
    const fs::path running = tmp() / (configFilePrefix(::getpid()) + "def456");
    const fs::path someoneElses = tmp() / "vaksotet-alsoft-notes.txt";
    for (const auto& file : {stale, running, someoneElses}) write(file, "periods = 3\n");
    probeDevice("normal", variables());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(someoneElses));
}

}  // namespace
}  // namespace platform
