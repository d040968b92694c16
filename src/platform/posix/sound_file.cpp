/*
 * Opens a sound file through libsndfile by its path string.
 */
#include "platform/os/sound_file.h"

namespace platform::os {

SNDFILE* openSoundFile(const std::string& path, int mode, SF_INFO* info) { return sf_open(path.c_str(), mode, info); }

}  // namespace platform::os
