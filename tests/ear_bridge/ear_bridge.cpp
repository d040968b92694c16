// The ear player at a game it cannot run itself (the page in a browser): its
// senses come on standard input and its hands answer on standard output.
//
// Input, records one after another, each a tag byte, a 32-bit little-endian
// length and that many bytes:
//   'A'  the mix as it reaches the ears: interleaved stereo float32 at 48 kHz,
//        in order from the start (what has been heard is its sense of time);
//   'L'  one line the game wrote on the screen, UTF-8.
// Output: one line per key its hands press, as the key's codes ("224 72"),
// written as soon as the mix heard reaches the moment the press is due; then
// "done" once it will press nothing more. Its diary goes to standard error
// when it ends.
// Usage: ear_bridge [--hand-to-ear-ms=MS] RECORDINGS_FOLDER
//   RECORDINGS_FOLDER: hangok/, what the player has learnt;
//   MS: how long a key's sound takes to come back in the mix it is given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ear/ear_player.h"
#include "ear/memory.h"

namespace {

constexpr std::uint32_t kLongestRecord = 16u << 20;  // far more than a second of the mix or any line

bool readExactly(void* into, std::size_t bytes) { return std::fread(into, 1, bytes, stdin) == bytes; }

// The next record; false at the end of the input or on one that makes no sense.
bool nextRecord(char& tag, std::vector<char>& payload) {
    unsigned char header[5];
    if (!readExactly(header, sizeof header)) return false;
    tag = char(header[0]);
    const std::uint32_t length = std::uint32_t(header[1]) | std::uint32_t(header[2]) << 8 |
                                 std::uint32_t(header[3]) << 16 | std::uint32_t(header[4]) << 24;
    if (length > kLongestRecord) return false;
    payload.resize(length);
    return length == 0 || readExactly(payload.data(), length);
}

void writeKeys(ear::EarPlayer& player) {
    for (const scripted::Keys& keys : player.keysPressed()) {
        std::string line;
        for (int code : keys) line += (line.empty() ? "" : " ") + std::to_string(code);
        std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    double handToEarMs = 0;
    const std::string_view option = argc == 3 ? argv[1] : "";
    constexpr std::string_view kHandToEar = "--hand-to-ear-ms=";
    char* end = nullptr;
    if (option.starts_with(kHandToEar)) handToEarMs = std::strtod(argv[1] + kHandToEar.size(), &end);
    const bool understood = argc == 2 || (end != nullptr && *end == '\0' && handToEarMs >= 0 && handToEarMs < 1000);
    if (!understood) {
        std::fprintf(stderr, "usage: ear_bridge [--hand-to-ear-ms=MS] RECORDINGS_FOLDER\n");
        return 2;
    }
    const ear::Memory memory(argv[argc - 1]);
    ear::EarPlayer player(memory, handToEarMs);
    char tag = 0;
    std::vector<char> payload;
    std::vector<float> samples;
    while (!player.done() && nextRecord(tag, payload)) {
        if (tag == 'A') {
            samples.resize(payload.size() / sizeof(float));
            std::memcpy(samples.data(), payload.data(), samples.size() * sizeof(float));
            player.hear(samples.data(), samples.size() / 2);
        } else if (tag == 'L') {
            player.read(std::string_view(payload.data(), payload.size()));
        } else {
            std::fprintf(stderr, "ear_bridge: a record tagged %d is neither the mix nor a line\n", int(tag));
            return 2;
        }
        writeKeys(player);
    }
    if (player.done()) std::printf("done\n");
    std::fflush(stdout);
    std::fprintf(stderr, "ear_bridge: the ear player's diary, most recent last:%s\n", player.diary().c_str());
    return 0;
}
