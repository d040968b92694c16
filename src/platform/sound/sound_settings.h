// What the player may choose of the sound: the output device, HRTF, how short
// a mixing queue OpenAL Soft is asked for, and the levels of music, speech and
// effects. The options and the configuration file fill it in.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class HrtfMode { automatic, on, off };   // automatic: OpenAL Soft and the player's configuration decide
enum class LatencyMode { low, normal };      // normal: OpenAL Soft's own defaults

// Each kind of recording turned up or down, in dB; 0 plays it as it was made.
struct SoundLevels {
    static constexpr double kLowestDb = -40.0;
    static constexpr double kHighestDb = 6.0;

    double musicDb = 0.0;
    double speechDb = 0.0;
    double effectsDb = 0.0;
};

struct SoundSettings {
    // The device by the name OpenAL Soft offers it under; nullopt: its default.
    std::optional<std::string> device;
    HrtfMode hrtf = HrtfMode::automatic;
    LatencyMode latency = LatencyMode::low;
    SoundLevels levels;
    // Folders whose short recordings are decoded in the background as soon as
    // the device opens, named as the game names them ("hangok/menu").
    std::vector<std::string> preloadFolders;
};

}  // namespace platform
