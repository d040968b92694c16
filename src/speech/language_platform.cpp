/*
 * Wraps each sound engine that the inner platform creates, so that its 2D and 3D play requests
 * pass the file through recordingIn. Stopping sounds goes straight to the inner engine, which the
 * wrapper owns.
 */
#include "speech/language_platform.h"

namespace speech {

namespace {

// An engine whose play requests name the language's recordings; its sounds
// are the inner engine's own.
class LanguageEngine final : public platform::SoundEngine {
public:
    LanguageEngine(std::unique_ptr<platform::SoundEngine> inner, Language language)
        : inner_(std::move(inner)), language_(language) {}

    // Only the file name is mapped; the looping, pausing and tracking flags and the returned Sound
    // pass through unchanged.
    platform::Sound* play2D(const std::string& file, bool looped, bool startPaused, bool track) override {
        return inner_->play2D(recordingIn(language_, file), looped, startPaused, track);
    }
    platform::Sound* play3D(const std::string& file, platform::vec3df at, bool looped, bool startPaused,
                            bool track) override {
        return inner_->play3D(recordingIn(language_, file), at, looped, startPaused, track);
    }
    void stopAllSounds() override { inner_->stopAllSounds(); }

private:
    std::unique_ptr<platform::SoundEngine> inner_;
    Language language_;
};

}  // namespace

// A null engine from the inner platform stays null rather than being wrapped, and the engine keeps
// the language it was made with.
std::unique_ptr<platform::SoundEngine> LanguagePlatform::createSoundEngine(std::string_view name) {
    std::unique_ptr<platform::SoundEngine> inner = ForwardingPlatform::createSoundEngine(name);
    if (!inner) return nullptr;
    return std::make_unique<LanguageEngine>(std::move(inner), language_);
}

}  // namespace speech
