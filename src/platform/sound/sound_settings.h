// What the player may choose of the sound: HRTF, and how short a mixing queue
// OpenAL Soft is asked for. The options and the configuration file fill it in.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class HrtfMode { automatic, on, off };   // automatic: OpenAL Soft and the player's configuration decide
enum class LatencyMode { low, normal };      // normal: OpenAL Soft's own defaults

struct SoundSettings {
    HrtfMode hrtf = HrtfMode::automatic;
    LatencyMode latency = LatencyMode::low;
    // Folders whose short recordings are decoded in the background as soon as
    // the device opens, named as the game names them ("hangok/menu").
    std::vector<std::string> preloadFolders;
};

}  // namespace platform
