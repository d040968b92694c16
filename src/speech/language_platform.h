// The one place where a spoken recording becomes its English twin: a
// decorator over any Platform that passes every call on, with the file of
// each play request (play2D, play3D, playSound) given by recordingIn. The
// game keeps naming its recordings literally, as in Hungarian.
#pragma once

#include <memory>

#include "platform/forwarding_platform.h"
#include "speech/language.h"

namespace speech {

class LanguagePlatform final : public platform::ForwardingPlatform {
public:
    LanguagePlatform(platform::Platform& inner, Language language) : ForwardingPlatform(inner), language_(language) {}

    std::unique_ptr<platform::SoundEngine> createSoundEngine(std::string_view name) override;
    void playSound(const std::string& wavFile, platform::Wait wait) override {
        inner().playSound(recordingIn(language_, wavFile), wait);
    }

private:
    Language language_;
};

}  // namespace speech
