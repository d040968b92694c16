#include "wave/wave.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "wave/file_io.h"
#include "wave/riff_fields.h"

using namespace wave::riff;

namespace {

constexpr const char* kDifferentTags = "Can't concatenate waves with different format tags";
constexpr const char* kJoinTooLarge = "Can't concatenate waves: the joined file would exceed 4 GiB";

}  // namespace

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
