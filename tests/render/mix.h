// Rendering the game's mix in the tests, and reading it back: levels per
// channel over stretches of virtual time.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/render_platform.h"
#include "platform/sound/mix_renderer.h"
#include "muting.h"
#include "support/scratch_folder.h"
#include "support/scripted_platform.h"

namespace render {

// A rendered mix read back: interleaved stereo floats at 48 kHz.
struct Mix {
    std::vector<float> samples;
    int rate = 0;
    int channels = 0;

    long frames() const { return channels > 0 ? long(samples.size()) / channels : 0; }
    long frameAt(double ms) const { return std::lround(ms * rate / 1000.0); }
    float at(long frame, int channel) const { return samples[std::size_t(frame) * channels + channel]; }

    // Root mean square of one channel (0 left, 1 right) over [fromMs, toMs), in dBFS.
    double rmsDb(int channel, double fromMs, double toMs) const {
        const long from = std::max(0L, frameAt(fromMs));
        const long to = std::min(frames(), frameAt(toMs));
        double sum = 0;
        for (long f = from; f < to; ++f) sum += double(at(f, channel)) * at(f, channel);
        return to > from ? 10 * std::log10(sum / double(to - from) + 1e-20) : -200;
    }
    // Both channels together.
    double rmsDb(double fromMs, double toMs) const {
        return 10 * std::log10((std::pow(10, rmsDb(0, fromMs, toMs) / 10) +
                                std::pow(10, rmsDb(1, fromMs, toMs) / 10)) / 2);
    }
    // How bright a stretch sounds: the level of its sample-to-sample change
    // (a rising 6 dB per octave) over its plain level, in dB, both channels.
    // Sounds from behind lose their highs through HRTF and read lower.
    double brightnessDb(double fromMs, double toMs) const {
        const long from = std::max(1L, frameAt(fromMs));
        const long to = std::min(frames(), frameAt(toMs));
        double plain = 1e-20, changes = 1e-20;
        for (long f = from; f < to; ++f)
            for (int c = 0; c < channels; ++c) {
                plain += double(at(f, c)) * at(f, c);
                const double change = double(at(f, c)) - at(f - 1, c);
                changes += change * change;
            }
        return 10 * std::log10(changes / plain);
    }
    // The largest sample of either channel over the stretch, in dBFS.
    double peakDb(double fromMs = 0, double toMs = 1e12) const {
        const long from = std::max(0L, frameAt(fromMs));
        const long to = std::min(frames(), frameAt(toMs));
        float peak = 0;
        for (long f = from; f < to; ++f)
            peak = std::max({peak, std::fabs(at(f, 0)), std::fabs(at(f, 1))});
        return 20 * std::log10(double(peak) + 1e-20);
    }
};

// One mix less another of the same length, sample by sample.
inline Mix minus(Mix mix, const Mix& other) {
    if (mix.samples.size() != other.samples.size()) return {};
    for (std::size_t i = 0; i < mix.samples.size(); ++i) mix.samples[i] -= other.samples[i];
    return mix;
}

inline Mix readMix(const std::string& path) {
    Mix mix;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return mix;
    mix.rate = info.samplerate;
    mix.channels = info.channels;
    mix.samples.resize(std::size_t(info.frames) * info.channels);
    sf_readf_float(file, mix.samples.data(), info.frames);
    sf_close(file);
    return mix;
}

// The scripted machine, its sounds as long as their recordings, rendered
// while the game runs on it. The test scripts `machine`, then calls run().
class RenderedRun {
public:
    explicit RenderedRun(platform::SoundSettings settings, std::string name = "mix.wav")
        : path_((dir_ / name).string()) {
        machine.useFileLengths();
        renderer_ = platform::MixRenderer::open(path_, settings, &error_);
    }

    bool opened() const { return renderer_ != nullptr; }
    const std::string& error() const { return error_; }
    bool hrtfEnabled() const { return renderer_ && renderer_->hrtfEnabled(); }
    void setListener(platform::MixRenderer::Listener listener) { renderer_->setListener(std::move(listener)); }

    // Runs the game to the end of its input, renders `tailMs` more, finishes
    // the file and reads it back.
    Mix run(int argc = game::kRestartMarker, long long tailMs = 0) {
        {
            platform::RenderPlatform rendered(machine, *renderer_,
                                              [this] { return machine.nanos(); });
            if (muted) {
                MutingPlatform muting(rendered, dir_.path().string(), muted);
                game::Game(muting).run(argc);
            } else {
                game::Game(rendered).run(argc);
            }
            renderer_->renderUntil(machine.nanos() + tailMs * 1'000'000);
        }
        renderer_.reset();
        return readMix(path_);
    }

    scripted::ScriptedPlatform machine;
    // Recordings played as silence of the same length (see MutingPlatform).
    MutingPlatform::Choice muted;

private:
    test_support::ScratchFolder dir_;
    std::string path_;
    std::string error_;
    std::unique_ptr<platform::MixRenderer> renderer_;
};

inline platform::SoundSettings hrtf(platform::HrtfMode mode) {
    platform::SoundSettings settings;
    settings.hrtf = mode;
    return settings;
}

}  // namespace render
