// Taking one sound out of a rendered mix: the game runs as before, but the
// chosen recordings are played as silent files of the same length, so the
// run's timing is unchanged. The mix is linear below the limiter and the same
// on every run, so the full mix minus the muted one is the sound alone.
#pragma once

#include <sndfile.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forwarding_platform.h"

namespace render {

class MutingPlatform final : public platform::ForwardingPlatform {
public:
    using Choice = std::function<bool(const std::string& file)>;
    MutingPlatform(platform::Platform& inner, std::string folder, Choice muted)
        : ForwardingPlatform(inner), folder_(std::move(folder)), muted_(std::move(muted)) {}

    // The file to play in place of `file`: itself, or a silent one as long.
    std::string heard(const std::string& file) {
        if (!muted_(file)) return file;
        SF_INFO info{};
        SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
        if (in == nullptr) return file;
        sf_close(in);
        const std::string silent = folder_ + "/silent-" + std::to_string(++count_) + ".wav";
        SF_INFO out{};
        out.samplerate = info.samplerate;
        out.channels = info.channels;
        out.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* written = sf_open(silent.c_str(), SFM_WRITE, &out);
        if (written == nullptr) return file;
        const std::vector<short> zeros(std::size_t(info.frames) * info.channels, 0);
        sf_writef_short(written, zeros.data(), info.frames);
        sf_close(written);
        return silent;
    }

    std::unique_ptr<platform::SoundEngine> createSoundEngine(std::string_view name) override {
        auto engine = ForwardingPlatform::createSoundEngine(name);
        if (!engine) return nullptr;
        return std::make_unique<Engine>(std::move(engine), *this);
    }
    void playSound(const std::string& wavFile, platform::Wait wait) override { inner().playSound(heard(wavFile), wait); }

private:
    class Engine final : public platform::SoundEngine {
    public:
        Engine(std::unique_ptr<platform::SoundEngine> inner, MutingPlatform& muting)
            : inner_(std::move(inner)), muting_(muting) {}
        platform::Sound* play2D(const std::string& file, bool looped, bool paused, bool track) override {
            return inner_->play2D(muting_.heard(file), looped, paused, track);
        }
        platform::Sound* play3D(const std::string& file, platform::vec3df at, bool looped, bool paused,
                                bool track) override {
            return inner_->play3D(muting_.heard(file), at, looped, paused, track);
        }
        void stopAllSounds() override { inner_->stopAllSounds(); }

    private:
        std::unique_ptr<platform::SoundEngine> inner_;
        MutingPlatform& muting_;
    };

    std::string folder_;
    Choice muted_;
    int count_ = 0;
};

}  // namespace render
