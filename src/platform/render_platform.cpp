/*
 * Lets a run on a virtual clock be heard: every sound goes to the inner platform and to the mix
 * renderer. Calls that can move the clock go through forward, which renders the mix up to the
 * clock afterwards, even when the call throws. Each PairedEngine plays on both sides and hands out
 * PairedSound handles. These pass pause and position to both sounds, while only the inner sound
 * answers isFinished.
 */
#include "platform/render_platform.h"

#include <type_traits>
#include <vector>

namespace platform {
namespace {

// One sound on both sides: the inner platform's handle answers, the mixed one is heard.
class PairedSound final : public Sound {
public:
    PairedSound(Sound* inner, Sound* mixed) : inner_(inner), mixed_(mixed) {}

    void setIsPaused(bool paused) override {
        inner_->setIsPaused(paused);
        if (mixed_ != nullptr) mixed_->setIsPaused(paused);
    }
    void setPosition(vec3df position) override {
        inner_->setPosition(position);
        if (mixed_ != nullptr) mixed_->setPosition(position);
    }
    bool isFinished() override { return inner_->isFinished(); }

private:
    Sound* inner_;
    Sound* mixed_;
};

class PairedEngine final : public SoundEngine {
public:
    PairedEngine(std::unique_ptr<SoundEngine> inner, std::unique_ptr<SoundEngine> mixed,
                 RenderPlatform& platform)
        : inner_(std::move(inner)), mixed_(std::move(mixed)), platform_(platform) {}
    ~PairedEngine() override {
        mixed_.reset();  // silenced in the mix at the time the inner engine goes
        inner_.reset();
    }

    Sound* play2D(const std::string& file, bool looped, bool startPaused, bool track) override {
        return play(track, [&](SoundEngine& engine, bool trackIt) {
            return engine.play2D(file, looped, startPaused, trackIt);
        });
    }
    Sound* play3D(const std::string& file, vec3df at, bool looped, bool startPaused,
                  bool track) override {
        return play(track, [&](SoundEngine& engine, bool trackIt) {
            return engine.play3D(file, at, looped, startPaused, trackIt);
        });
    }
    void stopAllSounds() override {
        // Mixing first up to the current time lets sounds stopped here still be heard in the mix
        // until this moment.
        platform_.catchUp();
        inner_->stopAllSounds();
        mixed_->stopAllSounds();
    }

private:
    template <typename Play>
    Sound* play(bool track, Play playOn) {
        platform_.catchUp();  // the sound starts at the inner clock's time
        Sound* inner = playOn(*inner_, track);
        // A tracked sound the inner platform could not start was not heard there either.
        if (track && inner == nullptr) return nullptr;
        Sound* mixed = playOn(*mixed_, track);
        // Untracked sounds give the caller no handle and are not stored here.
        if (!track) return nullptr;
        // Handles stay owned by the engine and remain valid until it is destroyed.
        sounds_.push_back(std::make_unique<PairedSound>(inner, mixed));
        return sounds_.back().get();
    }

    std::unique_ptr<SoundEngine> inner_;
    std::unique_ptr<SoundEngine> mixed_;
    RenderPlatform& platform_;
    std::vector<std::unique_ptr<PairedSound>> sounds_;
};

}  // namespace

RenderPlatform::RenderPlatform(Platform& inner, MixRenderer& renderer,
                               std::function<std::int64_t()> virtualNanos)
    : inner_(inner), renderer_(renderer), virtualNanos_(std::move(virtualNanos)) {}

// Reads the clock in nanoseconds and renders the mix up to that time.
void RenderPlatform::catchUp() { renderer_.renderUntil(virtualNanos_()); }

template <typename Call>
auto RenderPlatform::forward(Call call) -> decltype(call()) {
    try {
        // A void call has no result to hold, so it takes its own branch; otherwise the result is
        // kept while the mix catches up.
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            catchUp();
        } else {
            auto result = call();
            catchUp();
            return result;
        }
    } catch (...) {
        // A call that throws may still have moved the clock, so the mix catches up before the
        // exception is rethrown.
        catchUp();
        throw;
    }
}

std::unique_ptr<SoundEngine> RenderPlatform::createSoundEngine(std::string_view name) {
    std::unique_ptr<SoundEngine> inner = inner_.createSoundEngine(name);
    if (!inner) return nullptr;
    // No inner engine means no engine at all; otherwise the renderer's engine is paired with it,
    // and the pair calls back into catchUp.
    return std::make_unique<PairedEngine>(std::move(inner), renderer_.createEngine(), *this);
}

void RenderPlatform::playSound(const std::string& wavFile, Wait wait) {
    // The mix reaches the current time before the wave starts, so the wave enters the mix at the
    // right point; forward then renders past any time the inner call moves the clock.
    catchUp();
    renderer_.playWave(wavFile, wait);
    forward([&] { inner_.playSound(wavFile, wait); });
}

bool RenderPlatform::kbhit() { return forward([&] { return inner_.kbhit(); }); }
int RenderPlatform::getch() { return forward([&] { return inner_.getch(); }); }
std::optional<std::string> RenderPlatform::readWord() { return forward([&] { return inner_.readWord(); }); }
// Writing, time and random numbers do not move the clock, so they skip catchUp.
void RenderPlatform::write(std::string_view text) { inner_.write(text); }
void RenderPlatform::sleep(int ms) { forward([&] { inner_.sleep(ms); }); }
std::time_t RenderPlatform::time() { return inner_.time(); }
void RenderPlatform::srand(unsigned seed) { inner_.srand(seed); }
int RenderPlatform::rand() { return inner_.rand(); }

}  // namespace platform
