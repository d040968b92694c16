// What one ear hears in a short block of the mix: its power spectrum, levels
// in bands, how much a tone stands out, and the delay between the two ears.
#pragma once

#include <array>
#include <complex>
#include <vector>

namespace ear {

constexpr int kFftSize = 1024;

// Bands of roughly a third of an octave, 80 Hz to 16 kHz: the shape of a
// sound as a listener tells sounds apart.
constexpr int kBands = 22;
using Bands = std::array<double, kBands>;

class Spectrum {
public:
    Spectrum() = default;
    // `count` samples taken every `stride` floats from `samples`, at `rate` Hz;
    // Hann-windowed, zero-padded to kFftSize (count must not exceed it).
    Spectrum(const float* samples, int count, int stride, int rate);

    // Mean power per sample between the two frequencies (full scale 1.0).
    double power(double loHz, double hiHz) const;
    Bands bands() const;
    // The power at `hz` over the median power of the bins around it, in dB:
    // a tone stands out, noise and chords of other notes do not.
    double toneProminenceDb(double hz) const;
    const std::vector<std::complex<double>>& bins() const { return bins_; }
    int rate() const { return rate_; }

private:
    std::vector<std::complex<double>> bins_;
    int rate_ = 0;
    double windowEnergy_ = 1;  // the window's sum of squares, so power is per sample
};

// The lower edge of band b; band b spans [bandEdge(b), bandEdge(b + 1)).
double bandEdge(int band);

// The delay between the ears in samples (positive: the right ear hears it
// first), from the phase of the cross-spectrum between the two frequencies,
// searched within +-maxLag; and how sharp its peak stands (0..1).
struct EarDelay {
    int lag = 0;
    double sharpness = 0;
};
EarDelay earDelay(const Spectrum& left, const Spectrum& right, double loHz, double hiHz, int maxLag);

double toDb(double power);

}  // namespace ear
