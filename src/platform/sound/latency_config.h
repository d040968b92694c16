// The length of OpenAL Soft's mixing queue. OpenAL Soft 1.19 takes its period
// only from its configuration files, read once when the library opens its
// first device (context attributes set the rate, not the period). So for a
// short queue the game writes the period into a temporary file, names it in
// ALSOFT_CONF (which OpenAL Soft reads last) while the device opens, and
// removes it at once after. The player keeps the say: a setting found in any
// of the player's own files is not written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound/sound_settings.h"

namespace platform {

// The queue asked for by default: 3 periods of 256 frames. OpenAL Soft counts
// all periods but the one being played as its device latency: about 12 ms at
// 44.1 kHz on its null output, about 18 ms through PulseAudio.
inline constexpr int kLowLatencyPeriodFrames = 256;
inline constexpr int kLowLatencyPeriods = 3;

// Whether a configuration text sets `key` for every device: in [general] or
// before any block, with a value (an empty value sets nothing).
bool setsGeneralKey(std::string_view config, std::string_view key);

// The text of the temporary configuration: the texts of the player's files
// (os/openal_config_files.h) decide what is left out; the player's own ALSOFT_CONF text
// first (the temporary file takes its place, so it is carried over whole),
// then the period settings none of the player's texts sets. Empty when the
// player sets them all.
std::string lowLatencyConfigText(const std::vector<std::string>& playerTexts,
                                 const std::optional<std::string>& playerOverride);

// "vaksotet-alsoft-<pid>-": the temporary files of the game with that process id.
std::string configFilePrefix(long pid);

// Removes the temporary configurations in `dir` that games killed before they
// could remove them left behind: files of ours whose game is no longer running.
void removeStaleConfigs(const std::string& dir);

// While it lives, OpenAL Soft finds the low-latency period (for LatencyMode::low
// and only what the player's files leave unset); its end removes the file and
// gives ALSOFT_CONF back. LatencyMode::normal writes nothing.
class LowLatencyConfig {
public:
    explicit LowLatencyConfig(LatencyMode mode);
    ~LowLatencyConfig();
    LowLatencyConfig(const LowLatencyConfig&) = delete;
    LowLatencyConfig& operator=(const LowLatencyConfig&) = delete;

    // The file written; empty when none was.
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::optional<std::string> playerConf_;  // ALSOFT_CONF as the player set it
};

}  // namespace platform
