// Walking the chunks of a RIFF file: its bytes handed out in order, never
// past the end, each shortfall thrown as "<file>: <fault>".
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "wave/file_io.h"

namespace wave {

// Hands out the file's bytes in order and refuses to go past its end.
class ChunkReader {
public:
    ChunkReader(ByteSource& source, const std::string& file) : source_(source), file_(file) {}

    std::uint64_t left() const { return source_.size() - position_; }

    template <std::size_t N>
    std::array<std::uint8_t, N> take(std::string_view faultWhenShort) {
        std::array<std::uint8_t, N> bytes{};
        takeInto(bytes, faultWhenShort);
        return bytes;
    }

    void takeInto(std::span<std::uint8_t> into, std::string_view faultWhenShort);

    // Passes over the rest of a chunk and its pad byte: a chunk of odd size
    // is followed by a zero byte that belongs to no chunk. Some writers leave
    // it out, and a chunk identifier never starts with a zero, so a byte
    // that is not zero is taken as the next chunk's.
    void skipRest(std::uint64_t count, std::uint32_t chunkSize, std::string_view faultWhenShort);

private:
    ByteSource& source_;
    std::uint64_t position_ = 0;
    const std::string& file_;
};

}  // namespace wave
