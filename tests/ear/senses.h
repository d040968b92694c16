// All that passes between a game and the ear player: the mix as it reaches
// the ears, the lines on the screen, and keys. Nothing of the game's state,
// the sounds' positions, which sounds play or the trace gets through here.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "support/scripted_platform.h"

namespace ear {

class Senses {
public:
    virtual ~Senses() = default;
    // The mix, from the start of the run, in order: interleaved stereo at
    // 48 kHz. What has been heard is also the player's sense of time.
    virtual void hear(const float* stereo, std::size_t frames) = 0;
    // A whole line the game wrote on the screen.
    virtual void read(std::string_view line) = 0;
    // The keys the player's hands press by now (the end of what it has
    // heard), in order; each is handed over once.
    virtual std::vector<scripted::Keys> keysPressed() = 0;
    // True once it will press nothing more.
    virtual bool done() const = 0;
};

}  // namespace ear
