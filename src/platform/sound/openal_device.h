// The one OpenAL Soft output device and its context, shared by every engine
// and the WAV player.
#pragma once

#include <AL/alc.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound/sound_settings.h"

namespace platform {

class OpenAlDevice {
public:
    // Null when there is no output to play on. The context is made current
    // for the whole process; open one device at a time. The settings' device
    // is opened by name, OpenAL Soft's default without one.
    static std::unique_ptr<OpenAlDevice> open(SoundSettings settings = {});
    ~OpenAlDevice();
    OpenAlDevice(const OpenAlDevice&) = delete;
    OpenAlDevice& operator=(const OpenAlDevice&) = delete;

    bool hrtfEnabled() const { return hrtf_; }
    // True where the game plays on the default output and OpenAL Soft tells
    // when that changes (ALC_SOFT_system_events): connected() is then false
    // from the change until reopen().
    bool followsDefaultOutput() const { return followsDefault_; }
    // False once OpenAL Soft has found the device gone (its server or card).
    bool connected() const;
    // Opens the same device with the same settings in place of a lost one and
    // makes its context current; false (the old one kept) when it cannot yet.
    // Every source and buffer number of the old device goes stale, unless
    // OpenAL Soft can reopen the device in place (ALC_SOFT_reopen_device).
    // OpenAL Soft read its configuration when it first opened the device, so
    // no configuration file is made again: safe while other threads run.
    bool reopen();
    // How far ahead of the speakers the device mixes; nullopt when it cannot tell.
    std::optional<double> latencyMs() const;

private:
    OpenAlDevice(ALCdevice* device, ALCcontext* context, bool hrtf, SoundSettings settings);
    bool reopenInPlace();

    SoundSettings settings_;
    ALCdevice* device_;
    ALCcontext* context_;
    bool hrtf_;
    bool followsDefault_;
};

// What OpenAL Soft's event says when the default output changes (for tests).
void noteDefaultOutputChanged();

// Appends the context attributes the settings ask of `device` (no terminator):
// HRTF on or off where it is offered (nothing for automatic), and the output limiter.
void appendSoundAttributes(ALCdevice* device, SoundSettings settings,
                           std::vector<int>& attributes);
// A context with the settings' attributes, made current; null (the device
// left open) when OpenAL refuses it.
ALCcontext* makeCurrentContext(ALCdevice* device, const SoundSettings& settings);
// Whether HRTF is on in the device's current context.
bool hrtfActive(ALCdevice* device);

// OpenAL Soft falls back to its silent "No Output" device when nothing else
// opens. That is no sound at all to a player, so it counts as output only when
// ALSOFT_DRIVERS asks for it by name (as the tests do).
bool isRealOutput(std::string_view deviceName, const char* alsoftDrivers);

// The output devices OpenAL Soft offers, by the names the settings' device
// takes, leaving out what isRealOutput does not count.
std::vector<std::string> outputDeviceNames(SoundSettings settings = {});
// The names in a list as OpenAL Soft gives it: each ended by a NUL, an empty one last.
std::vector<std::string> deviceNameList(const char* list);

}  // namespace platform
