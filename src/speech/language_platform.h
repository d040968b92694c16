// The one place where a spoken recording becomes its English twin: a
// decorator over any Platform that passes every call on, with the file of
// each play request (play2D, play3D, playSound) given by recordingIn. The
// game keeps naming its recordings literally, as in Hungarian.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "speech/language.h"

namespace speech {

class LanguagePlatform final : public platform::Platform {
public:
    LanguagePlatform(platform::Platform& inner, Language language) : inner_(inner), language_(language) {}

    std::unique_ptr<platform::SoundEngine> createSoundEngine(std::string_view name) override;
    void playSound(const std::string& wavFile, platform::Wait wait) override {
        inner_.playSound(recordingIn(language_, wavFile), wait);
    }
    bool kbhit() override { return inner_.kbhit(); }
    int getch() override { return inner_.getch(); }
    std::optional<std::string> readWord() override { return inner_.readWord(); }
    void write(std::string_view text) override { inner_.write(text); }
    void sleep(int ms) override { inner_.sleep(ms); }
    std::time_t time() override { return inner_.time(); }
    void srand(unsigned seed) override { inner_.srand(seed); }
    int rand() override { return inner_.rand(); }

private:
    platform::Platform& inner_;
    Language language_;
};

}  // namespace speech
