// Rendering a run that happens on a virtual clock (a replay, the tests'
// scripted machine): every sound goes both to the inner platform and to the
// mix renderer, which mixes up to the inner clock after every call that can
// move it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/platform.h"
#include "platform/sound/mix_renderer.h"

namespace platform {

// Decorates a Platform that runs on a virtual clock. Every sound goes to the
// inner platform (its log and its handles: isFinished answers come from it)
// and to the renderer; after every forwarded call that can move the inner
// clock (sleep, playSound untilEnd, getch, kbhit, readWord) the mix is
// rendered up to the inner clock's time. Engines it returns must be destroyed
// before it.
class RenderPlatform final : public Platform {
public:
    // `virtualNanos`: the inner clock, in nanoseconds since the run started.
    RenderPlatform(Platform& inner, MixRenderer& renderer, std::function<std::int64_t()> virtualNanos);

    std::unique_ptr<SoundEngine> createSoundEngine(std::string_view name) override;
    void playSound(const std::string& wavFile, Wait wait) override;
    bool kbhit() override;
    int getch() override;
    std::optional<std::string> readWord() override;
    void write(std::string_view text) override;
    void sleep(int ms) override;
    std::time_t time() override;
    void srand(unsigned seed) override;
    int rand() override;

    // Mixes up to the inner clock's time.
    void catchUp();

private:
    // Passes a call on, then renders up to where it left the clock, also when it throws.
    template <typename Call>
    auto forward(Call call) -> decltype(call());

    Platform& inner_;
    MixRenderer& renderer_;
    std::function<std::int64_t()> virtualNanos_;
};

}  // namespace platform
