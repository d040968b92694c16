// What a trace of a game being played says first, on every system: how many
// arguments the game got, its language (a Hungarian trace says none, as traces
// always were), and from then on each loss and return of the sound.
#pragma once

#include "app/options.h"
#include "platform/system_platform.h"
#include "platform/trace.h"

namespace app {

void openTrace(platform::TracePlatform& traced, platform::SystemPlatform& system, const Options& options);

}  // namespace app
