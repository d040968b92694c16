// WAV files as other programs write them: extra chunks before and after the
// data, longer format chunks, a fact chunk anywhere before the data, pad
// bytes. Each must give exactly its samples, or a clear refusal.

#include "wave/wave.h"

#include <gtest/gtest.h>

#include <string>

#include "wave/wav_bytes.h"

using namespace wavtest;

namespace {

// Wraps put16 so a single field can be passed wherever a Bytes value is expected, as in concat and
// putBytes below.
Bytes le16(std::uint16_t value) {
    Bytes out;
    put16(out, value);
    return out;
}

Bytes le32(std::uint32_t value) {
    Bytes out;
    put32(out, value);
    return out;
}

// The samples every layout carries: odd in length, so the data chunk needs a pad byte too.
const Bytes kSamples = bytesOf("0123456789abcdefghijklmnopqrstuvwxyz!");
// kPcm keeps Format's defaults, which every layout built from it expects to carry tag 1; kFloat is
// built with tag 3, which its layout expects.
const Format kPcm{};
const Format kFloat{3, 1, 8000, 32};

// Pads the 16 standard fields with zero bytes, so pcmFormat(2) makes an 18-byte chunk and
// pcmFormat(10) a 26-byte one; the tag stays 1, so the reader must not treat the extra bytes as an
// extension.
Bytes pcmFormat(std::uint32_t extraBytes = 0) {
    Bytes fields = formatFields(kPcm);
    fields.resize(fields.size() + extraBytes, 0);
    return chunk("fmt ", fields);
}

// A format chunk with an extension size and its bytes, for tags other than 1.
Bytes extendedFormat(const Format& format, const Bytes& extension) {
    // The size is written before the bytes, so an empty extension still adds two bytes and makes
    // the chunk 18 bytes long.
    Bytes fields = formatFields(format);
    putBytes(fields, le16(static_cast<std::uint16_t>(extension.size())));
    putBytes(fields, extension);
    return chunk("fmt ", fields);
}

// An INFO list as ffmpeg writes one by default: a software name.
Bytes infoList() {
    Bytes content = bytesOf("INFO");
    putBytes(content, chunk("ISFT", bytesOf("Lavf59.27.100")));
    return chunk("LIST", content);
}

// One expected outcome per file; factSize holds CWave::kNoFact when the file has no fact chunk,
// and then factSampleCount is not checked.
struct Layout {
    const char* name;
    Bytes file;
    std::uint16_t tag;
    std::uint32_t factSize;
    std::uint32_t factSampleCount;
    Bytes extension;
};

// Sizes as a writer leaves them when it cannot seek back to the header
// (ffmpeg into a pipe): the RIFF and data sizes all ones.
Bytes streamed(const std::vector<Bytes>& chunksBeforeTheData) {
    // 0xFFFFFFFF fills both size fields, so the reader must take the data as running to the end of
    // the file: here the 37 bytes of kSamples, with no pad byte after them.
    Bytes file = concat(bytesOf("RIFF"), le32(0xFFFFFFFF));
    putBytes(file, bytesOf("WAVE"));
    for (const Bytes& before : chunksBeforeTheData) putBytes(file, before);
    putBytes(file, concat(bytesOf("data"), le32(0xFFFFFFFF)));
    putBytes(file, kSamples);
    return file;
}

TEST(WaveLayoutTest, EveryLayoutGivesExactlyItsSamplesAndFormat) {
    // data gets a pad byte after its 37 samples; fact holds a single count of 9, so its size is 4.
    const Bytes data = chunk("data", kSamples);
    const Bytes fact = chunk("fact", le32(9));
    // 2 + 4 + 16 gives 22 extension bytes, which together with the 16 standard fields and the
    // 2-byte extension size make the 40-byte format chunk of the extensible layout.
    const Bytes extensible = concat(concat(le16(16), le32(4)), bytesOf("0123456789abcdef"));
    const Layout layouts[] = {
        {"canonical", riffWave({pcmFormat(), data}), 1, CWave::kNoFact, 0, {}},
        {"LIST before the data (ffmpeg)", riffWave({pcmFormat(), infoList(), data}), 1, CWave::kNoFact, 0, {}},
        {"PAD before the data", riffWave({pcmFormat(), chunk("PAD ", Bytes(10, 0)), data}), 1, CWave::kNoFact, 0, {}},
        {"INFO of odd size with its pad byte", riffWave({pcmFormat(), chunk("INFO", bytesOf("abc")), data}), 1,
         CWave::kNoFact, 0, {}},
        {"odd chunk without its pad byte", riffWave({pcmFormat(), chunk("INFO", bytesOf("abc"), false), data}), 1,
         CWave::kNoFact, 0, {}},
        {"JUNK before the format chunk", riffWave({chunk("JUNK", Bytes(28, 0)), pcmFormat(), data}), 1,
         CWave::kNoFact, 0, {}},
        {"PCM format chunk of 18 bytes", riffWave({pcmFormat(2), data}), 1, CWave::kNoFact, 0, {}},
        {"PCM format chunk of 26 bytes", riffWave({pcmFormat(10), data}), 1, CWave::kNoFact, 0, {}},
        {"PCM format chunk of 18 bytes, then LIST", riffWave({pcmFormat(2), infoList(), data}), 1, CWave::kNoFact,
         0, {}},
        {"fact directly after the format chunk", riffWave({pcmFormat(), fact, data}), 1, 4, 9, {}},
        {"fact after a LIST chunk", riffWave({pcmFormat(), infoList(), fact, data}), 1, 4, 9, {}},
        {"fact of 8 bytes", riffWave({pcmFormat(), chunk("fact", concat(le32(9), le32(77))), data}), 1, 8, 9, {}},
        {"float: 18-byte format, fact, PEAK (libsndfile)",
         riffWave({extendedFormat(kFloat, {}), fact, chunk("PEAK", Bytes(16, 1)), data}), 3, 4, 9, {}},
        {"extensible format of 40 bytes", riffWave({extendedFormat({0xFFFE, 1, 22050, 16}, extensible), data}),
         0xFFFE, CWave::kNoFact, 0, extensible},
        {"chunks after the data", riffWave({pcmFormat(), data, infoList(), chunk("id3 ", Bytes(7, 3))}), 1,
         CWave::kNoFact, 0, {}},
        {"data without its pad byte at the end of the file", riffWave({pcmFormat(), chunk("data", kSamples, false)}),
         1, CWave::kNoFact, 0, {}},
        {"sizes unknown, written into a pipe (ffmpeg)", streamed({pcmFormat(), infoList()}), 1, CWave::kNoFact, 0,
         {}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        try {
            // fromBytes throws a const char* on refusal; the catch below turns it into a failure
            // under this layout's name, so the loop goes on to the other layouts.
            const CWave wave = CWave::fromBytes(layout.file, "layout.wav");
            EXPECT_EQ(samplesOf(wave), kSamples);
            // dataSize must come out as 37 for every layout, including the streamed one whose
            // header says all ones and the ones with the pad byte missing.
            EXPECT_EQ(wave.getDataHeader().dataSize, kSamples.size());
            EXPECT_EQ(std::string(wave.getDataHeader().dataId, 4), "data");
            EXPECT_EQ(wave.getFormatChunk().formatTag, layout.tag);
            EXPECT_EQ(wave.getFactChunk().factSize, layout.factSize);
            if (layout.factSize != CWave::kNoFact) {
                EXPECT_EQ(wave.getFactChunk().factSampleCount, layout.factSampleCount);
            }
            // extensionOf gives the bytes after the extension size field; it stays empty for tag 1
            // even when the format chunk is longer than 16 bytes.
            EXPECT_EQ(extensionOf(wave), layout.extension);

            // What it saves reads back as the same record, and its RIFF size is true.
            const Bytes saved = wave.toBytes();
            // Bytes 4 to 7 hold the RIFF size, little-endian, which counts everything after "RIFF"
            // and the size field itself, hence the 8 subtracted.
            EXPECT_EQ(saved.size() - 8, static_cast<std::size_t>(saved[4] | saved[5] << 8 | saved[6] << 16 | saved[7] << 24));
            const CWave again = CWave::fromBytes(saved, "again.wav");
            EXPECT_EQ(samplesOf(again), kSamples);
            // Saving a reread record must give the same bytes again, so whatever the first save
            // normalised stays fixed from then on.
            EXPECT_EQ(again.toBytes(), saved);
        } catch (const char* message) {
            ADD_FAILURE() << message;
        }
    }
}

struct Refusal {
    const char* name;
    Bytes file;
    const char* fault;
};

TEST(WaveLayoutTest, WhatCannotBeReadIsRefusedNamingTheFileAndTheFault) {
    const Bytes data = chunk("data", kSamples);
    // Dropping the last five bytes leaves the data chunk claiming more bytes than actually follow
    // it.
    Bytes cutShort = riffWave({pcmFormat(), data});
    cutShort.resize(cutShort.size() - 5);
    // The LIST chunk is the last chunk and no data follows it; cutting three bytes of its content
    // leaves its size pointing past the end of the file.
    Bytes listPastTheEnd = riffWave({pcmFormat(), chunk("LIST", Bytes(8, 0))});
    listPastTheEnd.resize(listPastTheEnd.size() - 3);
    // Tag 2 carries an extension; the size field claims 4 bytes but only 2 follow, so the chunk is
    // 20 bytes long where 22 would be needed.
    Bytes oversizedExtension = formatFields({2, 1, 8000, 4});
    putBytes(oversizedExtension, le16(4));
    putBytes(oversizedExtension, Bytes(2, 0));
    // In the case that is not WAVE, the RIFF size of 28 is the 4 bytes of the form type plus the
    // 24-byte format chunk after it.
    const Refusal refusals[] = {
        {"big-endian RIFX", riffWave({pcmFormat(), data}, "RIFX"), "a big-endian (RIFX) file, which is not supported"},
        {"not RIFF", riffWave({pcmFormat(), data}, "OggS"), "not a RIFF file"},
        {"RIFF but not WAVE", concat(concat(bytesOf("RIFF"), le32(28)), concat(bytesOf("AVI "), pcmFormat())),
         "a RIFF file but not a WAVE file"},
        {"no data chunk", riffWave({pcmFormat(), infoList()}), "the file has no data chunk"},
        {"no format chunk", riffWave({chunk("LIST", Bytes(4, 0))}), "the file has no format chunk"},
        {"data before the format", riffWave({data, pcmFormat()}), "the data chunk comes before the format chunk"},
        {"format chunk of 14 bytes", riffWave({chunk("fmt ", Bytes(14, 0)), data}),
         "the format chunk is shorter than 16 bytes"},
        {"extension larger than its chunk", riffWave({chunk("fmt ", oversizedExtension), data}),
         "the format extension size is larger than the format chunk"},
        {"chunk before the data cut short", listPastTheEnd, "the file ends inside a chunk before the data"},
        {"samples cut short", cutShort, "the data size is larger than the rest of the file"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        try {
            CWave::fromBytes(refusal.file, "bad.wav");
            // Reached only when fromBytes returns without throwing.
            ADD_FAILURE() << "read as a wave";
        } catch (const char* message) {
            // The message must be exactly the name given to fromBytes, a colon and a space, and
            // then the fault text.
            EXPECT_EQ(std::string(message), std::string("bad.wav: ") + refusal.fault);
        }
    }
}

}  // namespace
