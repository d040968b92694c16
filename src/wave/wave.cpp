#include "wave/wave.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <limits>
#include <string_view>
#include <utility>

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

    void takeInto(std::span<std::uint8_t> into, std::string_view faultWhenShort) {
        if (into.size() > left()) throw fileFault(file_, faultWhenShort);
        source_.copyTo(position_, into);
        position_ += into.size();
    }

    // Passes over the rest of a chunk and its pad byte: a chunk of odd size
    // is followed by a zero byte that belongs to no chunk. Some writers leave
    // it out, and a chunk identifier never starts with a zero, so a byte
    // that is not zero is taken as the next chunk's.
    void skipRest(std::uint64_t count, std::uint32_t chunkSize, std::string_view faultWhenShort) {
        if (count > left()) throw fileFault(file_, faultWhenShort);
        position_ += count;
        if (chunkSize % 2 == 0 || left() == 0) return;
        std::uint8_t pad = 0;
        source_.copyTo(position_, {&pad, 1});
        if (pad == 0) ++position_;
    }

private:
    ByteSource& source_;
    std::uint64_t position_ = 0;
    const std::string& file_;
};

}  // namespace wave

namespace {

using Bytes = std::span<const std::uint8_t>;

struct ChunkHeader {
    char id[4];
    std::uint32_t size;
};

std::uint16_t u16(Bytes bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t u32(Bytes bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void copyId(char (&id)[4], Bytes bytes, std::size_t at) {
    std::memcpy(id, bytes.data() + at, 4);
}

RiffHeader decodeRiffHeader(Bytes bytes) {
    RiffHeader header{};
    copyId(header.riffId, bytes, 0);
    header.riffSize = u32(bytes, 4);
    copyId(header.waveId, bytes, 8);
    return header;
}

FormatChunk decodeFormatChunk(Bytes bytes) {
    FormatChunk chunk{};
    copyId(chunk.fmtId, bytes, 0);
    chunk.fmtSize = u32(bytes, 4);
    chunk.formatTag = u16(bytes, 8);
    chunk.channels = u16(bytes, 10);
    chunk.sampleRate = u32(bytes, 12);
    chunk.byteRate = u32(bytes, 16);
    chunk.blockAlign = u16(bytes, 20);
    chunk.bitsPerSample = u16(bytes, 22);
    return chunk;
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putId(std::vector<std::uint8_t>& out, const char (&id)[4]) {
    out.insert(out.end(), id, id + 4);
}

ChunkHeader decodeChunkHeader(Bytes bytes) {
    ChunkHeader header{};
    copyId(header.id, bytes, 0);
    header.size = u32(bytes, 4);
    return header;
}

bool idIs(const char (&id)[4], std::string_view name) {
    return std::memcmp(id, name.data(), 4) == 0;
}

constexpr const char* kDifferentTags = "Can't concatenate waves with different format tags";
constexpr const char* kJoinTooLarge = "Can't concatenate waves: the joined file would exceed 4 GiB";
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

void CWave::FreeBytes::operator()(std::uint8_t* bytes) const noexcept {
    std::free(bytes);
}

// A fresh array holding `count` bytes from `from`; none for zero bytes.
CWave::ByteArray CWave::ownCopy(const std::uint8_t* from, std::size_t count) {
    if (count == 0) return nullptr;
    ByteArray copy(static_cast<std::uint8_t*>(std::malloc(count)));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy.get(), from, count);
    return copy;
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

CWave::CWave() = default;

CWave::CWave(const CWave& other) : CWave() {
    init(other);
}

CWave::CWave(CWave&& other) noexcept : CWave() {
    swapContents(other);
}

CWave& CWave::operator=(const CWave& other) {
    init(other);
    return *this;
}

CWave& CWave::operator=(CWave&& other) noexcept {
    if (this != &other) {
        CWave emptied;
        swapContents(other);
        other.swapContents(emptied);
    }
    return *this;
}

CWave::~CWave() = default;

void CWave::init(const CWave& other) {
    if (this == &other) return;
    // Copy first, then take over: a failed allocation leaves this record as it was.
    auto samples = ownCopy(other.sampleData.get(), other.dataHeader.dataSize);
    auto extension = ownCopy(other.extraFormatBytes.get(), other.extraFormatSize);
    std::string name = other.fileName;

    formatChunk = other.formatChunk;
    riffHeader = other.riffHeader;
    dataHeader = other.dataHeader;
    factChunk = other.factChunk;
    fileName = std::move(name);
    extraFormatSize = other.extraFormatSize;
    extraFormatBytes = std::move(extension);
    sampleData = std::move(samples);
}

void CWave::swapContents(CWave& other) noexcept {
    std::swap(sampleData, other.sampleData);
    std::swap(riffHeader, other.riffHeader);
    std::swap(formatChunk, other.formatChunk);
    std::swap(factChunk, other.factChunk);
    std::swap(dataHeader, other.dataHeader);
    std::swap(fileName, other.fileName);
    std::swap(extraFormatSize, other.extraFormatSize);
    std::swap(extraFormatBytes, other.extraFormatBytes);
}

// The header blocks as the record holds them, but for what has to agree
// with the bytes written: the identifiers, the format chunk's size (16, or
// 18 and the extension for every tag but PCM, as the reader takes them),
// the fact chunk's size (the 4 bytes of the sample count) and the RIFF size.
// A format chunk of odd size is followed by its pad byte.
std::vector<std::uint8_t> CWave::encodeHeaders() const {
    const bool hasExtension = formatChunk.formatTag != 1;
    const bool hasFact = factChunk.factSize != kNoFact;
    const std::uint32_t fmtSize = hasExtension ? 18u + extraFormatSize : 16u;
    const std::uint32_t pad = fmtSize % 2;
    const std::uint64_t riffSize = 4 + 8 + std::uint64_t{fmtSize} + pad + (hasFact ? 12 : 0) +
                                   kDataHeaderBytes + std::uint64_t{dataHeader.dataSize};
    if (riffSize > std::numeric_limits<std::uint32_t>::max())
        throw wave::fileFault(fileName, "the wave is too large for a WAV file");

    std::vector<std::uint8_t> out;
    out.reserve(kRiffHeaderBytes + kFormatChunkBytes + 2 + extraFormatSize + 12 + kDataHeaderBytes);

    putId(out, {'R', 'I', 'F', 'F'});
    put32(out, static_cast<std::uint32_t>(riffSize));
    putId(out, {'W', 'A', 'V', 'E'});

    putId(out, {'f', 'm', 't', ' '});
    put32(out, fmtSize);
    put16(out, formatChunk.formatTag);
    put16(out, formatChunk.channels);
    put32(out, formatChunk.sampleRate);
    put32(out, formatChunk.byteRate);
    put16(out, formatChunk.blockAlign);
    put16(out, formatChunk.bitsPerSample);
    if (hasExtension) {
        put16(out, extraFormatSize);
        auto extension = getExtraFormatBytes();
        out.insert(out.end(), extension.begin(), extension.end());
        if (pad != 0) out.push_back(0);
    }

    // A fact chunk read from the file goes back where it stood, before the data.
    if (hasFact) {
        putId(out, {'f', 'a', 'c', 't'});
        put32(out, 4);
        put32(out, factChunk.factSampleCount);
    }

    putId(out, {'d', 'a', 't', 'a'});
    put32(out, dataHeader.dataSize);
    return out;
}

std::vector<std::uint8_t> CWave::toBytes() const {
    std::vector<std::uint8_t> bytes = encodeHeaders();
    auto samples = getSampleData();
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    return bytes;
}

void CWave::saveToFile() const {
    if (fileName.empty()) throw wave::lastingText("Can't save a wave that has no file name");
    std::vector<std::uint8_t> headers = encodeHeaders();
    wave::writeFileAtomically(fileName, {headers, getSampleData()});
}

std::string CWave::getFileName() const {
    return fileName;
}

void CWave::setFileName(std::string newName) {
    fileName = std::move(newName);
}

CWave::JoinSizes CWave::joinSizes(const CWave& right) const {
    if (formatChunk.formatTag != right.formatChunk.formatTag) throw kDifferentTags;

    const std::uint64_t dataSize = std::uint64_t{dataHeader.dataSize} + right.dataHeader.dataSize;
    // The bytes after the RIFF size field: "WAVE" (4), the format chunk (24),
    // the extension with its size for every tag but PCM, the data header (8),
    // the samples.
    std::uint64_t riffSize = 4 + kFormatChunkBytes + kDataHeaderBytes + dataSize;
    // An odd extension is followed by the format chunk's pad byte.
    if (right.formatChunk.formatTag != 1) riffSize += 2 + right.extraFormatSize + right.extraFormatSize % 2;
    if (riffSize > std::numeric_limits<std::uint32_t>::max()) throw kJoinTooLarge;
    return {static_cast<std::uint32_t>(dataSize), static_cast<std::uint32_t>(riffSize)};
}

// The join's record around samples already in place: the right operand's
// headers and extension, the summed sizes, no fact values, and the name
// made of the left folder and title and the right title.
CWave CWave::joinedWith(const CWave& right, JoinSizes sizes, ByteArray samples) const {
    CWave result;
    result.formatChunk = right.formatChunk;
    result.riffHeader = right.riffHeader;
    result.dataHeader = right.dataHeader;
    result.extraFormatSize = right.extraFormatSize;
    result.extraFormatBytes = ownCopy(right.extraFormatBytes.get(), right.extraFormatSize);
    result.dataHeader.dataSize = sizes.dataSize;
    result.riffHeader.riffSize = sizes.riffSize;
    result.sampleData = std::move(samples);
    result.fileName = getFileFolder(fileName) + getFileTitle(fileName) + getFileTitle(right.fileName) + ".wav";
    return result;
}

CWave CWave::operator+(const CWave& right) const {
    const JoinSizes sizes = joinSizes(right);
    ByteArray samples;
    if (sizes.dataSize != 0) {
        samples.reset(static_cast<std::uint8_t*>(std::malloc(sizes.dataSize)));
        if (!samples) throw std::bad_alloc();
        auto leftSamples = getSampleData();
        auto rightSamples = right.getSampleData();
        if (!leftSamples.empty()) std::memcpy(samples.get(), leftSamples.data(), leftSamples.size());
        if (!rightSamples.empty())
            std::memcpy(samples.get() + leftSamples.size(), rightSamples.data(), rightSamples.size());
    }
    return joinedWith(right, sizes, std::move(samples));
}

CWave operator+(CWave&& left, const CWave& right) {
    if (&left == &right) return std::as_const(left) + right;  // cannot grow what it reads from
    const CWave::JoinSizes sizes = left.joinSizes(right);
    auto rightSamples = right.getSampleData();
    if (!rightSamples.empty()) {
        const std::size_t leftBytes = left.dataHeader.dataSize;
        // realloc keeps the left samples and, at the top of the heap, does not move them.
        auto* grown = static_cast<std::uint8_t*>(std::realloc(left.sampleData.get(), sizes.dataSize));
        if (grown == nullptr) throw std::bad_alloc();  // the left operand still holds its samples
        left.sampleData.release();
        left.sampleData.reset(grown);
        std::memcpy(grown + leftBytes, rightSamples.data(), rightSamples.size());
    }
    CWave::ByteArray samples = std::move(left.sampleData);
    left.dataHeader.dataSize = 0;
    return left.joinedWith(right, sizes, std::move(samples));
}

std::string CWave::getFileFolder(std::string path) {
    std::size_t backslash = path.rfind('\\');
    if (backslash == std::string::npos) return "";
    return path.substr(0, backslash + 1);
}

std::string CWave::getFileTitle(std::string path) {
    std::size_t backslash = path.rfind('\\');
    std::size_t start = backslash == std::string::npos ? 0 : backslash + 1;
    std::size_t dot = path.rfind('.');
    // Without a dot after the last backslash the title is the rest of the path.
    if (dot == std::string::npos || dot < start) return path.substr(start);
    return path.substr(start, dot - start);
}

std::span<const std::uint8_t> CWave::getSampleData() const {
    if (!sampleData) return {};
    return {sampleData.get(), dataHeader.dataSize};
}

std::span<const std::uint8_t> CWave::getExtraFormatBytes() const {
    if (!extraFormatBytes) return {};
    return {extraFormatBytes.get(), extraFormatSize};
}
