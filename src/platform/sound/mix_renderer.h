// The game's sound mixed on OpenAL Soft's loopback device on a virtual clock,
// into a WAV file: the same engines, buffers, music streams and WAV player as
// on the real device, but mixed only when asked, so a run gives the same
// samples every time and renders faster than it plays.
#pragma once

#include <AL/alc.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sound/sound_settings.h"

struct sf_private_tag;

namespace platform {

class SoundStack;

// Stereo, 48 kHz, written as 32-bit float samples so that anything over full
// scale stays visible in the file.
class MixRenderer {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    // Null, with *error set to one line, when the loopback device or the file
    // cannot be opened. An empty `wavPath` writes no file: the mix then goes
    // only to the listener. Its context is made current: no other OpenAL context
    // may be open in the process while it lives.
    static std::unique_ptr<MixRenderer> open(const std::string& wavPath, SoundSettings settings,
                                             std::string* error);
    // Finishes the file. Engines it created must be destroyed before it.
    ~MixRenderer();
    MixRenderer(const MixRenderer&) = delete;
    MixRenderer& operator=(const MixRenderer&) = delete;

    // The same engines as the real machine's, on the loopback device.
    std::unique_ptr<SoundEngine> createEngine();
    // The WAV player. It never waits in real time: the caller's clock
    // decides when the sound has been heard.
    void playWave(const std::string& file, Wait wait);
    // Mixes up to that virtual time (nanoseconds from the file's start) into
    // the file; a time already rendered does nothing.
    void renderUntil(std::int64_t virtualNanos);

    // Hears every stretch of the mix as it is rendered, in order: interleaved
    // stereo frames (a test player listens to the game this way).
    using Listener = std::function<void(const float* samples, std::int64_t frames)>;
    void setListener(Listener listener) { listener_ = std::move(listener); }

    std::int64_t renderedFrames() const { return renderedFrames_; }
    bool hrtfEnabled() const { return hrtf_; }

private:
    MixRenderer(sf_private_tag* file, ALCdevice* device, ALCcontext* context,
                void* renderSamples, bool hrtf, SoundLevels levels);

    sf_private_tag* file_;
    ALCdevice* device_;
    ALCcontext* context_;
    void* renderSamples_;  // alcRenderSamplesSOFT
    bool hrtf_;
    SoundLevels levels_;
    std::int64_t renderedFrames_ = 0;
    std::vector<float> chunk_;
    Listener listener_;
    std::unique_ptr<SoundStack> stack_;
};

}  // namespace platform
