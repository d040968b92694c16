// Feeds arbitrary bytes to the CWave reader, then copies, joins and writes
// what it accepted. Any read or write outside a record's arrays, any leak and
// any undefined behaviour is a crash here.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "wave/wave.h"

namespace {

void require(bool holds) {
    if (!holds) __builtin_trap();
}

void exercise(const CWave& wave) {
    CWave copy(wave);
    copy = wave;
    const CWave& same = copy;
    copy = same;
    require(copy.toBytes() == wave.toBytes());

    const CWave joined = wave + copy;
    const CWave grown = CWave(wave) + copy;  // the join that grows its left operand in place
    require(grown.toBytes() == joined.toBytes());
    auto samples = wave.getSampleData();
    auto both = joined.getSampleData();
    require(both.size() == 2 * samples.size());
    if (!samples.empty()) {
        require(std::memcmp(both.data(), samples.data(), samples.size()) == 0);
        require(std::memcmp(both.data() + samples.size(), samples.data(), samples.size()) == 0);
    }

    // What the writer writes reads back as the same record, every tag and
    // fact chunk included, and its RIFF size counts exactly its bytes.
    const std::vector<std::uint8_t> bytes = wave.toBytes();
    const std::uint32_t riffSize = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | std::uint32_t{bytes[7]} << 24;
    require(riffSize == bytes.size() - 8);
    const CWave again = CWave::fromBytes(bytes, "again.wav");
    require(again.toBytes() == bytes);
    require(again.getExtraFormatSize() == wave.getExtraFormatSize());
    require(again.getFactChunk().factSampleCount == wave.getFactChunk().factSampleCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const CWave wave = CWave::fromBytes({data, size}, "fuzz.wav");
        exercise(wave);
    } catch (const char* message) {
        require(message != nullptr && message[0] != '\0');
    }
    return 0;
}
