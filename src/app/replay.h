// vaksotet --replay FILE [--fast | --render OUT.wav]: a recorded game played
// back from its trace, every answer taken from it and every call checked
// against it.
#pragma once

#include "app/options.h"

namespace app {

// Exit statuses of a replay.
inline constexpr int kReplayed = 0;        // the whole trace, without a difference (or the player's Esc)
inline constexpr int kReplayDiffers = 1;   // a difference, or a trace cut short
inline constexpr int kReplayRefused = 2;   // not a usable trace, or options that cannot be followed

// Replays options.replay: with options.fast on the virtual clock and with no
// sound device; otherwise at the recorded speed on the sound device and the
// terminal, where Esc ends it. Writes one line on how it ended.
int runReplay(const Options& options);

}  // namespace app
