// WAV files written at test time by other software: libsndfile (driven from
// here), sox and ffmpeg (also into a pipe). Each file is made from
// known sample bytes in its own encoding, so the samples CWave reads must be
// exactly those bytes.

#include "wave/wave.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wave/wav_bytes.h"

using namespace wavtest;

namespace {

// Runs the shell's command -v, which exits with 0 only when the program is found; all its output
// is discarded.
bool installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// 240 bytes of integer samples: every byte value is a valid sample.
Bytes integerSamples() {
    // Each byte is i * 37 + 11 cut to 8 bits (11, 48, 85, ...), so neighbouring bytes differ
    // widely.
    Bytes bytes(240);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return bytes;
}

// 60 float samples within full scale, as little-endian bytes.
std::vector<float> floatValues() {
    std::vector<float> values(60);
    // i / 128 - 0.25 runs from -0.25 up to 59/128 - 0.25, about 0.21, well inside -1 to 1, so no
    // writer has to clip.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) / 128.0f - 0.25f;
    return values;
}

Bytes bytesOfFloats(const std::vector<float>& values) {
    Bytes bytes(values.size() * 4);
    // Copies the floats' bytes in memory order, which matches the little-endian WAV layout only on
    // a little-endian host.
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

struct Made {
    std::string name;
    std::uint16_t tag;
    Bytes samples;
};

// The samples are compared twice: as read from the writer's file, and after a save through toBytes
// and a reread, so both reading and saving must keep them exact.
void expectReadsExactly(const std::string& path, const Made& made) {
    SCOPED_TRACE(made.name);
    try {
        const CWave wave(path);
        EXPECT_EQ(wave.getFormatChunk().formatTag, made.tag);
        EXPECT_EQ(samplesOf(wave), made.samples);
        const CWave again = CWave::fromBytes(wave.toBytes(), "again.wav");
        EXPECT_EQ(samplesOf(again), made.samples);
    } catch (const char* message) {
        ADD_FAILURE() << message;
    }
}

class WaveWritersTest : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(WaveWritersTest, FilesWrittenByLibsndfileReadExactly) {
    struct Case {
        const char* name;
        int format;
        bool floats;
        bool title;  // adds a LIST chunk of strings
    };
    const Case cases[] = {
        {"PCM 16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, false, false},
        {"PCM 16 with a title", SF_FORMAT_WAV | SF_FORMAT_PCM_16, false, true},
        {"float with PEAK and fact", SF_FORMAT_WAV | SF_FORMAT_FLOAT, true, true},
        {"extensible PCM 24", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, false, true},
        {"PCM 8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, false, false},
    };
    const std::uint16_t kExtensible = 0xFFFE;
    for (const Case& c : cases) {
        const std::string path = folder / "sndfile.wav";
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = c.format;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << c.name << ": " << sf_strerror(nullptr);
        if (c.title) sf_set_string(file, SF_STR_TITLE, "a title of some length");
        Bytes samples;
        if (c.floats) {
            const std::vector<float> values = floatValues();
            // The values go in as floats and the expected bytes are those same values copied out,
            // so the file must hold them unchanged.
            sf_write_float(file, values.data(), static_cast<sf_count_t>(values.size()));
            samples = bytesOfFloats(values);
        } else {
            samples = integerSamples();
            // sf_write_raw writes the bytes as they stand, so the 240 bytes are themselves the
            // expected samples at 8, 16 and 24 bits alike.
            sf_write_raw(file, samples.data(), static_cast<sf_count_t>(samples.size()));
        }
        sf_close(file);
        // Any WAVEX case expects 0xFFFE; among the rest, float cases expect 3 and all others
        // expect 1.
        const std::uint16_t tag = (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAVEX ? kExtensible
                                  : c.floats                                         ? 3
                                                                                     : 1;
        expectReadsExactly(path, {c.name, tag, samples});
    }
}

TEST_F(WaveWritersTest, FilesWrittenBySoxReadExactly) {
    if (!installed("sox")) GTEST_SKIP() << "sox is not installed";
    struct Case {
        const char* name;
        const char* encoding;  // sox's options for the raw input and the WAV output alike
        std::size_t frameBytes;
        std::uint16_t tag;
        bool floats;
    };
    const Case cases[] = {
        {"PCM 16 mono", "-e signed-integer -b 16 -c 1", 2, 1, false},
        {"PCM 16 stereo", "-e signed-integer -b 16 -c 2", 4, 1, false},
        {"PCM 8", "-e unsigned-integer -b 8 -c 1", 1, 1, false},
        {"float: 18-byte format and fact", "-e floating-point -b 32 -c 1", 4, 3, true},
        {"extensible, 3 channels", "-e signed-integer -b 16 -c 3", 6, 0xFFFE, false},
        {"extensible, PCM 24", "-e signed-integer -b 24 -c 2", 6, 0xFFFE, false},
    };
    for (const Case& c : cases) {
        Bytes input = c.floats ? bytesOfFloats(floatValues()) : integerSamples();
        // Rounds down to whole frames; 240 bytes divide evenly by 1, 2, 3, 4 and 6, so in these
        // cases nothing is dropped.
        input.resize(input.size() / c.frameBytes * c.frameBytes);
        writeFile(folder / "in.raw", input);
        const std::string command = std::string("sox -t raw -r 8000 ") + c.encoding + " " + (folder / "in.raw") +
                                    " -t wav " + (folder / "sox.wav") + " 2>/dev/null";
        // A failed conversion stops the test and shows the command, instead of reading a file that
        // was never written.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        expectReadsExactly(folder / "sox.wav", {c.name, c.tag, input});
    }
}

TEST_F(WaveWritersTest, FilesWrittenByFfmpegReadExactly) {
    if (!installed("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        const char* name;
        const char* input;   // ffmpeg's options for the raw input
        const char* output;  // and for the WAV it writes
        std::size_t frameBytes;
        std::uint16_t tag;
        bool floats;
        bool intoAPipe;  // written to its standard output: the header's sizes stay unknown
    };
    const Case cases[] = {
        // By default ffmpeg puts a LIST chunk naming itself before the data.
        {"PCM 16 mono", "-f s16le -ac 1", "", 2, 1, false, false},
        {"PCM 16 stereo", "-f s16le -ac 2", "", 4, 1, false, false},
        {"PCM 8", "-f u8 -ac 1", "-c:a pcm_u8", 1, 1, false, false},
        // Over 16 bits a sample, ffmpeg writes the extensible format.
        {"float: extensible", "-f f32le -ac 1", "-c:a pcm_f32le", 4, 0xFFFE, true, false},
        {"PCM 24: extensible", "-f s24le -ac 1", "-c:a pcm_s24le", 3, 0xFFFE, false, false},
        {"bit-exact: no LIST", "-f s16le -ac 1", "-fflags +bitexact -flags:a +bitexact", 2, 1, false, false},
        {"into a pipe: sizes unknown", "-f s16le -ac 1", "-f wav", 2, 1, false, true},
    };
    for (const Case& c : cases) {
        Bytes input = c.floats ? bytesOfFloats(floatValues()) : integerSamples();
        input.resize(input.size() / c.frameBytes * c.frameBytes);
        writeFile(folder / "in.raw", input);
        const std::string out = folder / "ffmpeg.wav";
        // With "-" ffmpeg writes to standard output and cat puts that into the file, so ffmpeg
        // cannot seek back to fill in the sizes; otherwise -y lets it overwrite the previous
        // case's file.
        const std::string command = std::string("ffmpeg -nostdin -loglevel error ") + c.input + " -ar 8000 -i " +
                                    (folder / "in.raw") + " " + c.output +
                                    (c.intoAPipe ? " - | cat > " + out : " -y " + out);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        expectReadsExactly(out, {c.name, c.tag, input});
    }
}

}  // namespace
