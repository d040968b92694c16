/*
 * Turns one channel of a short block of samples into a Hann-windowed, zero-padded spectrum, then
 * reads levels, band shapes, how much a tone stands out and the delay between the ears from it.
 * The constructor windows the samples and runs the FFT once. power, bands and toneProminenceDb
 * only read the stored bins, and power scales by the window's sum of squares. earDelay takes two
 * spectra at one rate, inverse-transforms their phase-only cross-spectrum and looks for its
 * highest real value within the allowed lags.
 */
#include "ear/spectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ear {
namespace {

using Complex = std::complex<double>;

// In place, radix 2; `inverse` without the 1/n.
void fft(std::vector<Complex>& a, bool inverse) {
    const std::size_t n = a.size();
    // Bit-reversal reordering: j is kept as i with its bits reversed by adding one from the top
    // bit down. Swapping only when i < j moves each pair once. n must be a power of two, as
    // kFftSize is.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * std::numbers::pi / double(len) * (inverse ? 1 : -1);
        const Complex step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            Complex w(1);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const Complex u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

const std::vector<double>& hann(int count) {
    // Each thread keeps one window per length from 0 to kFftSize and builds it on first use. count
    // must stay within that range.
    static thread_local std::vector<std::vector<double>> windows(kFftSize + 1);
    std::vector<double>& w = windows[std::size_t(count)];
    if (w.empty()) {
        w.resize(std::size_t(count));
        // The half-sample offset centres the window on count/2 and keeps both end points above
        // zero.
        for (int i = 0; i < count; ++i) w[std::size_t(i)] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / count);
    }
    return w;
}

}  // namespace

// The 1e-20 floor keeps silence finite: toDb(0) is -200 dB.
double toDb(double power) { return 10 * std::log10(power + 1e-20); }

double bandEdge(int band) { return 80.0 * std::pow(16000.0 / 80.0, double(band) / kBands); }

Spectrum::Spectrum(const float* samples, int count, int stride, int rate)
    : bins_(kFftSize), rate_(rate) {
    const std::vector<double>& w = hann(count);
    windowEnergy_ = 0;
    for (int i = 0; i < count; ++i) {
        bins_[std::size_t(i)] = samples[std::size_t(i) * std::size_t(stride)] * w[std::size_t(i)];
        windowEnergy_ += w[std::size_t(i)] * w[std::size_t(i)];
    }
    fft(bins_, false);
}

double Spectrum::power(double loHz, double hiHz) const {
    const double binHz = double(rate_) / kFftSize;
    // At 48000 Hz a bin is 46.875 Hz, so loHz 100 gives ceil(2.13) = 3. Bin 0 (DC) is never
    // counted.
    const int from = std::max(1, int(std::ceil(loHz / binHz)));
    const int to = std::min(kFftSize / 2, int(std::ceil(hiHz / binHz)));
    double sum = 0;
    for (int k = from; k < to; ++k) sum += std::norm(bins_[std::size_t(k)]);
    // Both halves of the spectrum, per sample of the window (Parseval).
    return 2 * sum / (windowEnergy_ * kFftSize);
}

Bands Spectrum::bands() const {
    Bands bands{};
    for (int b = 0; b < kBands; ++b) bands[std::size_t(b)] = power(bandEdge(b), bandEdge(b + 1));
    return bands;
}

double Spectrum::toneProminenceDb(double hz) const {
    const double binHz = double(rate_) / kFftSize;
    const int centre = int(std::lround(hz / binHz));
    // A Hann window spreads a tone over the two nearest bins.
    const double tone = std::max(std::norm(bins_[std::size_t(centre)]),
                                 std::norm(bins_[std::size_t(centre + (hz / binHz > centre ? 1 : -1))]));
    std::vector<double> around;
    for (int k = centre - 8; k <= centre + 8; ++k)
        if (std::abs(k - centre) >= 3) around.push_back(std::norm(bins_[std::size_t(k)]));
    std::nth_element(around.begin(), around.begin() + long(around.size() / 2), around.end());
    return toDb(tone) - toDb(around[around.size() / 2]);
}

EarDelay earDelay(const Spectrum& left, const Spectrum& right, double loHz, double hiHz, int maxLag) {
    const double binHz = double(left.rate()) / kFftSize;
    std::vector<Complex> cross(kFftSize);
    for (int k = std::max(1, int(loHz / binHz)); k < std::min(kFftSize / 2, int(hiHz / binHz)); ++k) {
        const Complex c = left.bins()[std::size_t(k)] * std::conj(right.bins()[std::size_t(k)]);
        const double m = std::abs(c);
        if (m > 0) cross[std::size_t(k)] = c / m;  // phase only: a sharp peak at the delay
    }
    fft(cross, true);
    // cross[lag] peaks where left(t) = right(t - lag): positive when the right ear hears first.
    EarDelay best;
    double bestValue = -1e300, total = 0;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        // Negative lags wrap to the top of the array: lag -3 reads cross[1021].
        const double value = cross[std::size_t((lag + kFftSize) % kFftSize)].real();
        total += std::abs(value);
        if (value > bestValue) {
            bestValue = value;
            best.lag = lag;
        }
    }
    // A flat response scores (1/N)·N/10 = 0.1. A lone spike with maxLag 10 scores 21/10, which is
    // capped to 1.
    best.sharpness = total > 0 ? std::max(0.0, bestValue) / total * (2 * maxLag + 1) / 10.0 : 0;
    best.sharpness = std::min(1.0, best.sharpness);
    return best;
}

}  // namespace ear
