// The fields of a RIFF file as its bytes stand: integers little-endian,
// identifiers as four raw characters. Decoded and encoded field by field,
// never by casting file bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "wave/wave.h"

namespace wave::riff {

using Bytes = std::span<const std::uint8_t>;

struct ChunkHeader {
    char id[4];
    std::uint32_t size;
};

inline std::uint16_t u16(Bytes bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t u32(Bytes bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

inline void copyId(char (&id)[4], Bytes bytes, std::size_t at) { std::memcpy(id, bytes.data() + at, 4); }

inline bool idIs(const char (&id)[4], std::string_view name) { return std::memcmp(id, name.data(), 4) == 0; }

inline void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void putId(std::vector<std::uint8_t>& out, const char (&id)[4]) { out.insert(out.end(), id, id + 4); }

RiffHeader decodeRiffHeader(Bytes bytes);
FormatChunk decodeFormatChunk(Bytes bytes);
ChunkHeader decodeChunkHeader(Bytes bytes);

}  // namespace wave::riff
