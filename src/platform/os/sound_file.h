// A sound file opened by name by libsndfile itself, the path in UTF-8 on
// every system: libsndfile's plain open takes Windows' ANSI code page there,
// which cannot name every folder a player has.
#pragma once

#include <string>

#include <sndfile.h>

namespace platform::os {

SNDFILE* openSoundFile(const std::string& path, int mode, SF_INFO* info);

}  // namespace platform::os
