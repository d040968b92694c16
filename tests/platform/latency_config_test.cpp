// The mixing queue the game asks OpenAL Soft for, and the player's say over it:
// what the temporary configuration holds.
#include "platform/sound/latency_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/os/process.h"
#include "support/scratch_folder.h"

namespace platform {
namespace {

struct KeyCase {
    const char* name;
    const char* config;
    bool sets;
};

const KeyCase kKeyCases[] = {
    {"InGeneral", "[general]\nperiod_size = 512\n", true},
    {"BeforeAnyBlock", "period_size=512\n[alsa]\n", true},
    {"BlockNamesAndKeysIgnoreCase", "[General]\n  PERIOD_SIZE = 512 # small\n", true},
    {"InABackendsBlock", "[pulse]\nperiod_size = 512\n", false},
    {"AfterLeavingGeneral", "[general]\nhrtf = true\n[alsa]\nperiod_size = 512\n", false},
    {"BackInGeneral", "[alsa]\n[general]\nperiod_size = 512\n", true},
    {"CommentedOut", "[general]\n# period_size = 512\n", false},
    {"WithAnEmptyValue", "[general]\nperiod_size =\n", false},
    {"AnotherKeyOnly", "[general]\nperiods = 2\n", false},
};

class SetsGeneralKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SetsGeneralKey, AsOpenAlSoftReadsIt) {
    // A config text counts as setting the key only where OpenAL Soft would take it: in a [general]
    // block or before any block header. Block names and keys match in any case, and a trailing #
    // comment is ignored, while a commented-out line, an empty value or a backend block such as
    // [pulse] leaves the key unset.
    EXPECT_EQ(setsGeneralKey(GetParam().config, "period_size"), GetParam().sets) << GetParam().config;
}

INSTANTIATE_TEST_SUITE_P(Config, SetsGeneralKey, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the keys that none of the player's texts sets are written, under [general]. With nothing
// set, both appear: 256 frames and 3 periods. With period_size = 1024 in the second text, only
// periods is written. When periods and period_size are each set in a different text, before any
// block, nothing is written.
TEST(LowLatencyConfigText, WritesOnlyWhatThePlayerLeavesUnset) {
    EXPECT_EQ(lowLatencyConfigText({}, std::nullopt), "[general]\nperiod_size = 256\nperiods = 3\n");
    EXPECT_EQ(lowLatencyConfigText({"", "[general]\nperiod_size = 1024\n"}, std::nullopt), "[general]\nperiods = 3\n");
    EXPECT_EQ(lowLatencyConfigText({"periods = 4\n", "period_size = 64\n"}, std::nullopt), "");
}

// The player's ALSOFT_CONF text comes first, with a newline added after its last line, and the
// missing keys follow it. In the second call, periods comes from a file and period_size from
// ALSOFT_CONF, so the result is empty.
TEST(LowLatencyConfigText, CarriesThePlayersAlsoftConfOver) {
    EXPECT_EQ(lowLatencyConfigText({}, "[wave]\nfile = out.wav"),
              "[wave]\nfile = out.wav\n[general]\nperiod_size = 256\nperiods = 3\n");
    EXPECT_EQ(lowLatencyConfigText({"periods = 2\n"}, "period_size = 128\n"), "");
}

// The files of games that no longer run go; no process can have the id 999999999.
TEST(StaleConfigs, OnlyTheFilesOfGamesThatNoLongerRunGo) {
    test_support::ScratchFolder tmp;
    // Each name is paired with whether it should be deleted. Only the file named by
    // configFilePrefix for a process that does not run, plus more text, goes. This process's own
    // file and names not built that way stay.
    const std::pair<std::string, bool> files[] = {
        {configFilePrefix(999'999'999) + "abc123", true},
        {configFilePrefix(os::processId()) + "def456", false},  // this game's own
        {"vaksotet-alsoft-notes.txt", false},
        {"vaksotet-alsoft-999999999", false},
        {"other-999999999-abc123", false},
    };
    for (const auto& [name, removed] : files) std::ofstream(tmp / name) << "periods = 3\n";
    removeStaleConfigs(tmp.path().string());
    for (const auto& [name, removed] : files) EXPECT_EQ(std::filesystem::exists(tmp / name), !removed) << name;
}

}  // namespace
}  // namespace platform
