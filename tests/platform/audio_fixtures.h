// Recordings written by the tests themselves into a folder of their own.
#pragma once

#include <sndfile.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"

namespace fixtures {

// The defaults give 0.2 s of mono audio at 22050 Hz, as a 16-bit PCM wave.
struct Tone {
    double seconds = 0.2;
    int channels = 1;
    int sampleRate = 22050;
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // The sample of a channel at a frame; a quiet sine by default.
    std::function<double(int channel, long frame)> sample = nullptr;
};

// Returns true only when sf_open succeeds and sf_writef_double writes every frame; once the file
// is open it is closed either way.
inline bool writeTone(const std::string& path, const Tone& tone) {
    SF_INFO info{};
    info.samplerate = tone.sampleRate;
    info.channels = tone.channels;
    info.format = tone.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    // For example, 0.1 s at 22050 Hz gives lround(2205.0) = 2205 frames.
    const long frames = std::lround(tone.seconds * tone.sampleRate);
    std::vector<double> samples(static_cast<std::size_t>(frames) * tone.channels);
    // Samples are interleaved one frame after another. Without a sample function, every channel
    // carries the same 440 Hz sine at 0.3.
    for (long f = 0; f < frames; ++f)
        for (int c = 0; c < tone.channels; ++c)
            samples[f * tone.channels + c] =
                tone.sample ? tone.sample(c, f)
                            : 0.3 * std::sin(2 * std::numbers::pi * 440.0 * f / tone.sampleRate);
    const bool written = sf_writef_double(file, samples.data(), frames) == frames;
    sf_close(file);
    return written;
}

// An MPEG layer III file at 44100 Hz, with the default sine.
inline Tone mp3Tone(double seconds, int channels = 1) {
    Tone tone;
    tone.seconds = seconds;
    tone.channels = channels;
    tone.sampleRate = 44100;
    tone.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    return tone;
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    // trunc replaces the whole file, so the bytes can be anything at all, including an empty
    // string.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps only the first `size` bytes of a file.
inline void cutTo(const std::string& path, std::size_t size) {
    // substr clamps to the length, so a file that is already shorter than size is kept whole.
    writeBytes(path, readBytes(path).substr(0, size));
}

// Polls `condition` until it holds or `bound` has passed; whether it held.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds bound = std::chrono::milliseconds(2000)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        // The deadline is checked only after the condition has failed, so the condition is always
        // evaluated at least once, with 5 ms between polls.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace fixtures
