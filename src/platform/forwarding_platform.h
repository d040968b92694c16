// A decorator's starting point: every call passed on to the platform it wraps.
// A decorator overrides only the calls it changes (the file a play request
// names, where a sound is placed) and inherits the rest.
#pragma once

#include "platform/platform.h"

namespace platform {

class ForwardingPlatform : public Platform {
public:
    explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}

    std::unique_ptr<SoundEngine> createSoundEngine(std::string_view name) override {
        return inner_.createSoundEngine(name);
    }
    void playSound(const std::string& wavFile, Wait wait) override { inner_.playSound(wavFile, wait); }
    bool kbhit() override { return inner_.kbhit(); }
    int getch() override { return inner_.getch(); }
    std::optional<std::string> readWord() override { return inner_.readWord(); }
    void write(std::string_view text) override { inner_.write(text); }
    void sleep(int ms) override { inner_.sleep(ms); }
    std::time_t time() override { return inner_.time(); }
    void srand(unsigned seed) override { inner_.srand(seed); }
    int rand() override { return inner_.rand(); }

protected:
    Platform& inner() { return inner_; }

private:
    Platform& inner_;
};

}  // namespace platform
