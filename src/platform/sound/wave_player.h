// The WAV player: one recording at a time on a source of its own, beside the
// engines. The file is read whole at the request, so it may be rewritten at once.
#pragma once

#include <optional>
#include <string>

#include "platform/sound/audio_file.h"

#include "platform/sound/openal_device.h"
#include "platform/sound/openal_objects.h"
#include "platform/sound/sound_settings.h"
#include "platform/platform.h"

namespace platform {

class WavePlayer {
public:
    // On a device that plays in real time: untilEnd waits for the speakers.
    // `levels`: the player's level for each kind of recording.
    explicit WavePlayer(const OpenAlDevice& device, SoundLevels levels = {})
        : device_(&device), levels_(levels) {}
    // On a device mixed on demand (the renderer): the caller's clock does the waiting.
    explicit WavePlayer(SoundLevels levels = {}) : levels_(levels) {}
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // Ends the sound of the last request, then plays `file`; a file that
    // cannot be read plays nothing. untilEnd returns once it has been heard.
    // A sound cut short fades out over 10 ms, and 80 ms of silence come
    // before the new one.
    void play(const std::string& file, Wait wait);
    // Ends the last request's sound and starts `file` without waiting; the
    // seconds until it has all been mixed (0 when nothing plays).
    double start(const std::string& file);
    bool isPlaying() const;
    // Lets go of what it played on a device that has been replaced.
    void forget();

private:
    void waitUntilHeard(double seconds) const;

    const OpenAlDevice* device_ = nullptr;
    SoundLevels levels_;
    std::optional<PcmAudio> heard_;  // what the source plays: its offsets count in it
    AlBuffer buffer_;
    AlSource source_;  // after the buffer: lets go of it before it is deleted
};

}  // namespace platform
