// CWave read from a file or from bytes: the chunks walked in order.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "wave/chunk_reader.h"
#include "wave/file_io.h"
#include "wave/riff_fields.h"
#include "wave/wave.h"

using namespace wave::riff;

namespace {
constexpr std::uint32_t kSizeUnknown = 0xFFFFFFFF;
}  // namespace

CWave::CWave(std::string fileName) : CWave() {
    wave::FileSource source(fileName);
    *this = readFrom(source, fileName);  // the source names the file in its messages
}

CWave CWave::fromBytes(std::span<const std::uint8_t> bytes, std::string fileName) {
    wave::MemorySource source(bytes);
    return readFrom(source, std::move(fileName));
}

// The RIFF header, then the chunks in order: any chunk before the format
// chunk is passed over, and so is any chunk between it and the data chunk
// but a fact chunk, whose sample count is kept. The samples are read
// straight into the record's own array.
CWave CWave::readFrom(wave::ByteSource& source, std::string fileName) {
    CWave wave;
    wave.fileName = std::move(fileName);
    const std::string& file = wave.fileName;
    if (source.size() == 0) throw wave::fileFault(file, "the file is empty");

    wave::ChunkReader in(source, file);
    wave.riffHeader = decodeRiffHeader(in.take<kRiffHeaderBytes>("the file ends inside the RIFF header"));
    if (idIs(wave.riffHeader.riffId, "RIFX"))
        throw wave::fileFault(file, "a big-endian (RIFX) file, which is not supported");
    if (!idIs(wave.riffHeader.riffId, "RIFF")) throw wave::fileFault(file, "not a RIFF file");
    if (!idIs(wave.riffHeader.waveId, "WAVE")) throw wave::fileFault(file, "a RIFF file but not a WAVE file");

    wave.readFormatChunk(in);
    std::uint32_t dataSize = wave.readUpToSamples(in);
    // A writer that cannot seek back to the header (ffmpeg into a pipe) leaves
    // the sizes as all ones: its samples run to the end of the file. No true
    // data chunk is that long, as it would not fit in a RIFF file.
    if (dataSize == kSizeUnknown)
        dataSize = static_cast<std::uint32_t>(std::min<std::size_t>(in.left(), kSizeUnknown - 1));
    if (dataSize > in.left()) throw wave::fileFault(file, "the data size is larger than the rest of the file");
    if (dataSize != 0) {
        ByteArray samples(static_cast<std::uint8_t*>(std::malloc(dataSize)));
        if (!samples) throw std::bad_alloc();
        in.takeInto({samples.get(), dataSize}, "the data size is larger than the rest of the file");
        wave.sampleData = std::move(samples);
    }
    wave.dataHeader.dataSize = dataSize;
    return wave;
}

// The format fields and, for every tag but PCM, the extension within the
// chunk's own size; what else the chunk holds is passed over.
void CWave::readFormatChunk(wave::ChunkReader& in) {
    ChunkHeader header{};
    for (;;) {
        if (in.left() == 0) throw wave::fileFault(fileName, "the file has no format chunk");
        header = decodeChunkHeader(in.take<8>("the file ends inside a chunk header before the format chunk"));
        if (idIs(header.id, "fmt ")) break;
        if (idIs(header.id, "data")) throw wave::fileFault(fileName, "the data chunk comes before the format chunk");
        in.skipRest(header.size, header.size, "the file ends inside a chunk before the format chunk");
    }
    if (header.size < 16) throw wave::fileFault(fileName, "the format chunk is shorter than 16 bytes");
    if (header.size > in.left()) throw wave::fileFault(fileName, "the file ends inside the format chunk");

    std::array<std::uint8_t, kFormatChunkBytes> chunk{};
    std::memcpy(chunk.data(), header.id, 4);
    const auto fields = in.take<16>("the file ends inside the format chunk");
    std::copy(fields.begin(), fields.end(), chunk.begin() + 8);
    formatChunk = decodeFormatChunk(chunk);
    formatChunk.fmtSize = header.size;

    std::uint32_t rest = header.size - 16;
    if (formatChunk.formatTag != 1 && rest >= 2) {
        extraFormatSize = u16(in.take<2>("the file ends inside the format chunk"), 0);
        rest -= 2;
        if (extraFormatSize > rest)
            throw wave::fileFault(fileName, "the format extension size is larger than the format chunk");
        extraFormatBytes = ownCopyOf(in, extraFormatSize);
        rest -= extraFormatSize;
    }
    in.skipRest(rest, header.size, "the file ends inside the format chunk");
}

// Walks on to the data chunk, keeping the first fact chunk's values; returns
// the data size, with the reader at the first sample.
std::uint32_t CWave::readUpToSamples(wave::ChunkReader& in) {
    for (;;) {
        if (in.left() == 0) throw wave::fileFault(fileName, "the file has no data chunk");
        const ChunkHeader header =
            decodeChunkHeader(in.take<8>("the file ends inside a chunk header before the data"));
        if (idIs(header.id, "data")) {
            std::memcpy(dataHeader.dataId, header.id, 4);
            return header.size;
        }
        std::uint32_t rest = header.size;
        if (idIs(header.id, "fact") && header.size >= 4 && factChunk.factSize == kNoFact) {
            const auto count = in.take<4>("the file ends inside the fact chunk");
            factChunk = FactChunk{header.size, u32(count, 0)};
            rest -= 4;
        }
        in.skipRest(rest, header.size, "the file ends inside a chunk before the data");
    }
}

// `count` bytes from the reader in an array of their own; none for zero bytes.
CWave::ByteArray CWave::ownCopyOf(wave::ChunkReader& in, std::size_t count) {
    if (count == 0) return nullptr;
    ByteArray copy(static_cast<std::uint8_t*>(std::malloc(count)));
    if (!copy) throw std::bad_alloc();
    in.takeInto({copy.get(), count}, "the file ends inside the format chunk");
    return copy;
}
