// Every key string that the terminfo database gives for the common terminals
// decodes to its key. The strings are taken from the system's terminfo at
// test time (tput); a terminal without an entry on this machine is skipped.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace platform {
namespace {

struct KeyCapability {
    const char* name;  // the terminfo capability
    std::vector<int> codes;
};

const std::vector<KeyCapability> kKeys = {
    {"kcuu1", {224, 72}}, {"kcud1", {224, 80}}, {"kcub1", {224, 75}}, {"kcuf1", {224, 77}},
    {"khome", {224, 71}}, {"kend", {224, 79}},  {"kpp", {224, 73}},   {"knp", {224, 81}},
    {"kich1", {224, 82}}, {"kdch1", {224, 83}}, {"kf1", {0, 59}},     {"kf2", {0, 60}},
    {"kf3", {0, 61}},     {"kf4", {0, 62}},     {"kf5", {0, 63}},     {"kf6", {0, 64}},
    {"kf7", {0, 65}},     {"kf8", {0, 66}},     {"kf9", {0, 67}},     {"kf10", {0, 68}},
};

// The output of a command and whether it succeeded.
std::optional<std::string> run(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string output;
    char buffer[256];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, count);
    int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

std::vector<int> decode(const std::string& bytes) {
    KeyDecoder decoder;
    decoder.feed(bytes);
    decoder.timeout();
    std::vector<int> codes;
    while (decoder.hasCode()) codes.push_back(decoder.takeCode());
    return codes;
}

// The vt100 has no F5..F10: its entry gives them the keypad's keys in
// application mode (ESC O t is the keypad's 4), and the keypad wins.
std::optional<std::vector<int>> keypadKey(const std::string& bytes) {
    if (bytes.size() != 3 || bytes.compare(0, 2, "\x1bO") != 0) return std::nullopt;
    char final = bytes[2];
    if (final >= 'p' && final <= 'y') return std::vector<int>{'0' + (final - 'p')};
    if (final == 'l') return std::vector<int>{','};
    return std::nullopt;
}

class TerminfoKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminfoKeys, EveryKeyStringDecodesToItsKey) {
    if (!run("command -v tput >/dev/null")) GTEST_SKIP() << "tput (ncurses-bin) is not installed";
    const std::string terminal = GetParam();
    if (!run("tput -T " + terminal + " longname >/dev/null 2>&1"))
        GTEST_SKIP() << "no terminfo entry for " << terminal << " (ncurses-term has the rarer ones)";

    int checked = 0;
    for (const KeyCapability& key : kKeys) {
        std::optional<std::string> bytes = run("tput -T " + terminal + " " + key.name + " 2>/dev/null");
        if (!bytes || bytes->empty()) continue;  // the terminal has no such key
        ++checked;
        std::vector<int> expected = keypadKey(*bytes).value_or(key.codes);
        EXPECT_EQ(decode(*bytes), expected) << terminal << " " << key.name;
    }
    EXPECT_GE(checked, 4) << "the arrows at least";
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminfoKeys,
                         ::testing::Values("xterm", "xterm-256color", "screen", "tmux", "linux", "rxvt", "vt100",
                                           "vt220", "putty", "konsole", "gnome"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace platform
