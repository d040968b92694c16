/*
 * Reads each known recording from a folder, averages its channels to mono, and keeps it two ways:
 * as band shapes per 20 ms block at four starting offsets, for recognition, and as a power
 * spectrum on a 10 Hz grid, for picking its strongest tones. `likeness` compares the start of a
 * recording with the mix after taking away the block just before the onset, and keeps the
 * best-fitting phase. `rhythmLikeness` instead correlates the speech-band loudness of a
 * recording's stretch with the mix's, block by block. A file that cannot be read leaves its name
 * unknown, and lookups for it find nothing.
 */
#include "ear/memory.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace ear {
namespace {

struct Mono {
    std::vector<float> samples;
    int rate = 0;
};

// Returns an empty Mono with rate 0 when the file cannot be opened; only the frames actually read
// are kept, each the mean of its channels.
Mono readMono(const std::string& path) {
    Mono mono;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return mono;
    std::vector<float> frames(std::size_t(info.frames) * std::size_t(info.channels));
    const sf_count_t got = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    mono.rate = info.samplerate;
    mono.samples.resize(std::size_t(got));
    for (sf_count_t f = 0; f < got; ++f) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c) sum += frames[std::size_t(f * info.channels + c)];
        mono.samples[std::size_t(f)] = sum / float(info.channels);
    }
    return mono;
}

Remembered remember(const Mono& mono) {
    Remembered r;
    if (mono.rate <= 0 || mono.samples.empty()) return r;
    // A block is 20 ms at the file's own rate, for example 882 samples at 44.1 kHz; a trailing
    // part shorter than a block is dropped.
    const int block = mono.rate / 50;
    r.lengthMs = 1000.0 * double(mono.samples.size()) / mono.rate;
    const int blocks = int(mono.samples.size() / std::size_t(block));
    for (int phase = 0; phase < Remembered::kPhases; ++phase) {
        // The sound starts `phase` quarters of a block into the first block.
        const int lead = phase * block / Remembered::kPhases;
        std::vector<float> padded(std::size_t(lead), 0.0f);
        padded.insert(padded.end(), mono.samples.begin(), mono.samples.end());
        std::vector<Bands> shape;
        for (int b = 0; b < blocks; ++b)
            shape.push_back(Spectrum(padded.data() + std::size_t(b) * std::size_t(block), block, 1, mono.rate).bands());
        r.phases.push_back(std::move(shape));
    }
    return r;
}

// What the player listens for: the menu's first item, the shot's bang, the
// radar's ping, the special weapon's call, the crystal's message and ring.
const char* const kLearnt[] = {"menu/ujjatek.wav", "loves.wav",          "radar.wav",
                               "kfegyvervesz.wav", "kristalyuzenet.wav", "kristaly.wav"};

}  // namespace

Memory::Memory(const std::string& folder) {
    for (const char* name : kLearnt) {
        const Mono mono = readMono(folder + "/" + name);
        if (mono.samples.empty()) continue;
        // Keyed by the name as listed, subfolder included, which is the name `recording` and
        // `chordOf` expect.
        recordings_[name] = remember(mono);
        // The average spectrum on a 10 Hz grid, for the pitches.
        std::vector<float> average(2400, 0.0f);
        const int block = mono.rate / 50;
        for (std::size_t start = 0; start + std::size_t(block) <= mono.samples.size(); start += std::size_t(block)) {
            const Spectrum s(mono.samples.data() + start, block, 1, mono.rate);
            const double binHz = double(mono.rate) / kFftSize;
            for (int k = 1; k < kFftSize / 2; ++k) {
                // 2400 cells of 10 Hz reach 24 kHz, and bins above that are dropped; bin 0 is
                // skipped. Powers are summed rather than averaged, which leaves the order of the
                // peaks unchanged.
                const int cell = int(k * binHz / 10);
                if (cell < int(average.size())) average[std::size_t(cell)] += float(std::norm(s.bins()[std::size_t(k)]));
            }
        }
        averageSpectra_[name] = std::move(average);
    }
}

const Remembered* Memory::recording(const std::string& name) const {
    auto found = recordings_.find(name);
    // Null also when nothing could be remembered, so a caller's null check covers both cases.
    return found == recordings_.end() || found->second.phases.empty() ? nullptr : &found->second;
}

std::vector<double> Memory::chordOf(const std::string& name, int count) const {
    auto found = averageSpectra_.find(name);
    if (found == averageSpectra_.end()) return {};
    std::vector<float> spectrum = found->second;
    std::vector<double> tones;
    while (int(tones.size()) < count) {
        // Each found peak is reported at its cell's centre, then cells within 10 of it (100 Hz)
        // are zeroed. For example, a peak in cell 88 gives 885 Hz and clears cells 78 to 98. The
        // loop stops early once nothing positive remains.
        const auto peak = std::max_element(spectrum.begin() + 10, spectrum.end());  // above 100 Hz
        if (*peak <= 0) break;
        const long cell = peak - spectrum.begin();
        tones.push_back(double(cell) * 10 + 5);
        for (long c = std::max(0L, cell - 10); c <= std::min(long(spectrum.size()) - 1, cell + 10); ++c)
            spectrum[std::size_t(c)] = 0;
    }
    return tones;
}

namespace {

// The correlation of two shapes in dB, each down to 40 dB under its own
// loudest (fainter is not part of it), and their difference in level.
Likeness compare(std::vector<double> heard, std::vector<double> known) {
    double heardPeak = 0, knownPeak = 0, heardSum = 0, knownSum = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        heardPeak = std::max(heardPeak, heard[i]);
        knownPeak = std::max(knownPeak, known[i]);
        heardSum += heard[i];
        knownSum += known[i];
    }
    // The floor keeps near-silent parts from dominating the dB correlation; it is applied only
    // after the sums, so the level difference below uses the raw values.
    for (double& h : heard) h = toDb(std::max(h, heardPeak * 1e-4));
    for (double& k : known) k = toDb(std::max(k, knownPeak * 1e-4));
    double mh = 0, mk = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        mh += heard[i];
        mk += known[i];
    }
    mh /= double(heard.size());
    mk /= double(known.size());
    double hk = 0, hh = 0, kk = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        hk += (heard[i] - mh) * (known[i] - mk);
        hh += (heard[i] - mh) * (heard[i] - mh);
        kk += (known[i] - mk) * (known[i] - mk);
    }
    // A flat side, such as an all-zero heard stretch, has no variance, and it scores -1.
    return {hh > 0 && kk > 0 ? hk / std::sqrt(hh * kk) : -1, toDb(heardSum) - toDb(knownSum)};
}

}  // namespace

Likeness likeness(const Remembered& sound, const std::vector<Bands>& mix, std::size_t onset, int blocks) {
    Likeness best;
    // The block before the onset is the baseline, so onset 0 cannot be judged and gets the default
    // (-1, -200); so can a stretch past the mix's end or longer than the recording.
    if (onset == 0 || onset + std::size_t(blocks) > mix.size() || blocks > sound.blocks()) return best;
    const Bands& before = mix[onset - 1];
    for (const std::vector<Bands>& shape : sound.phases) {
        std::vector<double> heard, known;
        for (int i = 0; i < blocks; ++i)
            for (int b = 0; b < kBands; ++b) {
                // Only what rose above the preceding block counts; any band that fell is clamped
                // to 0.
                heard.push_back(std::max(mix[onset + std::size_t(i)][std::size_t(b)] - before[std::size_t(b)], 0.0));
                known.push_back(shape[std::size_t(i)][std::size_t(b)]);
            }
        const Likeness fit = compare(std::move(heard), std::move(known));
        // The level difference comes from the same phase as the best shape.
        if (fit.shape > best.shape) best = fit;
    }
    return best;
}

double rhythmLikeness(const Remembered& sound, int from, const std::vector<Bands>& mix, std::size_t at, int blocks) {
    // Only phase 0 is used, since the stretch may start anywhere in the recording and not just at
    // its onset.
    if (at + std::size_t(blocks) > mix.size() || from + blocks > sound.blocks()) return -1;
    auto loudness = [](const Bands& bands) {
        double sum = 0;
        for (int b = kSpeechBands.first; b < kSpeechBands.second; ++b) sum += bands[std::size_t(b)];
        return toDb(sum);
    };
    std::vector<double> heard, known;
    for (int i = 0; i < blocks; ++i) {
        heard.push_back(loudness(mix[at + std::size_t(i)]));
        known.push_back(loudness(sound.phases[0][std::size_t(from + i)]));
    }
    // Silence in the recording is whatever sounds beneath it in the mix.
    const double knownPeak = *std::max_element(known.begin(), known.end());
    // For example, with a peak of -10 dB every quieter block is raised to -35 dB.
    for (double& k : known) k = std::max(k, knownPeak - 25);
    double mh = 0, mk = 0;
    for (int i = 0; i < blocks; ++i) {
        mh += heard[std::size_t(i)] / blocks;
        mk += known[std::size_t(i)] / blocks;
    }
    double hk = 0, hh = 0, kk = 0;
    for (int i = 0; i < blocks; ++i) {
        hk += (heard[std::size_t(i)] - mh) * (known[std::size_t(i)] - mk);
        hh += (heard[std::size_t(i)] - mh) * (heard[std::size_t(i)] - mh);
        kk += (known[std::size_t(i)] - mk) * (known[std::size_t(i)] - mk);
    }
    // Constant loudness on either side gives -1, as in `compare`.
    return hh > 0 && kk > 0 ? hk / std::sqrt(hh * kk) : -1;
}

}  // namespace ear
