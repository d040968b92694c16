// The real machine's sound: one OpenAL Soft device and context, shared by
// every engine it creates, and the WAV player that plays beside them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/sound/sound_settings.h"

namespace platform {

// Engines must be destroyed before their SoundSystem. Its context is current
// for the whole process: keep one SoundSystem at a time.
class SoundSystem {
public:
    // Cheap: the device is opened at the first request, with these settings.
    explicit SoundSystem(SoundSettings settings = {});
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // A new group of sounds on the shared device; null when there is no output device.
    std::unique_ptr<SoundEngine> createEngine();
    // The WAV player: the file is read whole at once, a new request ends the
    // last one; untilEnd returns once the sound has been heard. Silent without a device.
    void playWave(const std::string& file, Wait wait);
    // Waits until the background decoding of the settings' preload folders
    // has tried every file; at once when there is no device.
    void awaitPreloaded();
    // How far ahead of the speakers OpenAL Soft mixes; nullopt when unknown or no device.
    std::optional<double> deviceLatencyMs();

    // The device was opened and has since gone (its server or card): nothing
    // is heard until reopen succeeds. Cheap: asked at every tick of the clock.
    bool lost();
    // When the device was last found playing, nanoseconds since start.
    std::int64_t lastHeardAt() const;
    // Opens the same device with the same settings again; on success every
    // sound goes on from where it was when the device went. False while the
    // device cannot be opened yet.
    bool reopen();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
