/*
 * A bounds-checked cursor over a ByteSource, plus decoders that turn fixed-size header bytes into
 * structs field by field.
 */
#include "wave/chunk_reader.h"

#include "wave/riff_fields.h"

namespace wave {

// The length is checked before anything is copied, so a short file throws with the position
// unchanged.
void ChunkReader::takeInto(std::span<std::uint8_t> into, std::string_view faultWhenShort) {
    if (into.size() > left()) throw fileFault(file_, faultWhenShort);
    source_.copyTo(position_, into);
    position_ += into.size();
}

// Example: skipping the 5 remaining bytes of a 5-byte chunk, then peeking at one byte; a zero is
// passed over as the pad, and any other byte stays as the next chunk's first. Even sizes and the
// end of the file skip the peek.
void ChunkReader::skipRest(std::uint64_t count, std::uint32_t chunkSize, std::string_view faultWhenShort) {
    if (count > left()) throw fileFault(file_, faultWhenShort);
    position_ += count;
    if (chunkSize % 2 == 0 || left() == 0) return;
    std::uint8_t pad = 0;
    source_.copyTo(position_, {&pad, 1});
    if (pad == 0) ++position_;
}

namespace riff {

// The offsets are "RIFF" at 0, the size at 4 and "WAVE" at 8, so bytes must hold all 12, because
// the helpers index without any check.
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

ChunkHeader decodeChunkHeader(Bytes bytes) {
    ChunkHeader header{};
    copyId(header.id, bytes, 0);
    header.size = u32(bytes, 4);
    return header;
}

}  // namespace riff
}  // namespace wave
