#include "platform/sound/openal_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound/al_calls.h"
#include "platform/sound/latency_config.h"
#include "platform/sound/openal_objects.h"

namespace platform {
namespace {

constexpr std::string_view kNullDeviceName = "No Output";

// The device the player chose, or the default one, with no configuration
// file made and the standard error left alone: for a reopen too, while other
// threads run.
ALCdevice* openOutput(const SoundSettings& settings) {
    return alcOpenDevice(settings.device ? settings.device->c_str() : nullptr);
}

// ALC_SOFT_reopen_device, newer than the OpenAL Soft headers this is built with.
using ReopenDevice = ALCboolean(ALC_APIENTRY*)(ALCdevice*, const ALCchar*, const ALCint*);

// ALC_SOFT_system_events (OpenAL Soft 1.24), newer than Debian 12's headers:
// the system's default output changed (headphones plugged in, another chosen).
constexpr ALCenum kDefaultDeviceChanged = 0x19D6;  // ALC_EVENT_TYPE_DEFAULT_DEVICE_CHANGED_SOFT
constexpr ALCenum kPlaybackDevice = 0x19D4;        // ALC_PLAYBACK_DEVICE_SOFT
using EventProc = void(ALC_APIENTRY*)(ALCenum, ALCenum, ALCdevice*, ALCsizei, const ALCchar*, void*);
using EventControl = ALCboolean(ALC_APIENTRY*)(ALCsizei, const ALCenum*, ALCboolean);
using EventCallback = void(ALC_APIENTRY*)(EventProc, void*);

// Set on OpenAL Soft's own thread, taken by the game's sound keeping.
std::atomic<bool> defaultOutputChanged{false};

void ALC_APIENTRY noteSystemEvent(ALCenum event, ALCenum deviceType, ALCdevice*, ALCsizei, const ALCchar*,
                                  void*) noexcept {
    if (event == kDefaultDeviceChanged && deviceType == kPlaybackDevice) defaultOutputChanged = true;
}

// Asks OpenAL Soft to tell when the default output changes; false where it cannot.
bool watchDefaultOutput() {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_system_events") != ALC_TRUE) return false;
    auto control = reinterpret_cast<EventControl>(alcGetProcAddress(nullptr, "alcEventControlSOFT"));
    auto callback = reinterpret_cast<EventCallback>(alcGetProcAddress(nullptr, "alcEventCallbackSOFT"));
    if (control == nullptr || callback == nullptr) return false;
    callback(noteSystemEvent, nullptr);
    const ALCenum events[] = {kDefaultDeviceChanged};
    return control(1, events, ALC_TRUE) == ALC_TRUE;
}

std::string_view deviceName(ALCdevice* device) {
    // OpenAL Soft 1.19 names the opened device under ALC_ALL_DEVICES_SPECIFIER.
    const ALCchar* name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
    return name != nullptr ? name : "";
}

}  // namespace

void appendSoundAttributes(ALCdevice* device, SoundSettings settings, std::vector<int>& attributes) {
    // Automatic asks nothing: OpenAL Soft and the player's configuration decide
    // (on for headphones where it can tell).
    if (settings.hrtf != HrtfMode::automatic &&
        alcIsExtensionPresent(device, "ALC_SOFT_HRTF") == ALC_TRUE)
        attributes.insert(attributes.end(),
                          {ALC_HRTF_SOFT, settings.hrtf == HrtfMode::on ? ALC_TRUE : ALC_FALSE});
    // The limiter keeps a loud fight from clipping; it is OpenAL Soft's default,
    // asked for by name so that no configuration turns it off by accident.
    if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter") == ALC_TRUE)
        attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
}

bool hrtfActive(ALCdevice* device) {
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF") != ALC_TRUE) return false;
    ALCint status = ALC_HRTF_DISABLED_SOFT;
    alcGetIntegerv(device, ALC_HRTF_STATUS_SOFT, 1, &status);
    return status == ALC_HRTF_ENABLED_SOFT;
}

bool isRealOutput(std::string_view deviceName, const char* alsoftDrivers) {
    if (deviceName != kNullDeviceName) return true;
    if (alsoftDrivers == nullptr) return false;
    // A comma-separated list; "-name" leaves a driver out, a trailing comma
    // lets the rest in, which is no request for the null driver.
    std::string_view list = alsoftDrivers;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (item == "null") return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

std::vector<std::string> deviceNameList(const char* list) {
    std::vector<std::string> names;
    if (list == nullptr) return names;
    for (std::string_view name = list; !name.empty(); name = list) {
        names.emplace_back(name);
        list += name.size() + 1;
    }
    return names;
}

std::vector<std::string> outputDeviceNames(SoundSettings settings) {
    // The first call into OpenAL Soft reads its configuration, once: the
    // low-latency period has to be in place for it, as when the device opens.
    LowLatencyConfig config(settings.latency);
    const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    std::vector<std::string> names =
        deviceNameList(alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER));
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    std::erase_if(names, [&](const std::string& name) { return !isRealOutput(name, drivers); });
    return names;
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::open(SoundSettings settings) {
    ALCdevice* device = nullptr;
    {
        // OpenAL Soft reads its configuration while the device opens; the
        // temporary file goes as soon as it is open.
        LowLatencyConfig config(settings.latency);
        device = openOutput(settings);
    }
    if (device == nullptr) return nullptr;
    if (!isRealOutput(deviceName(device), std::getenv("ALSOFT_DRIVERS"))) {
        alcCloseDevice(device);
        return nullptr;
    }
    ALCcontext* context = makeCurrentContext(device, settings);
    if (context == nullptr) {
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(device, context, hrtfActive(device), settings));
}

// Playing on the default output, the game follows it where it changes: the
// change is taken as a loss, and the reopen in place finds the new default.
OpenAlDevice::OpenAlDevice(ALCdevice* device, ALCcontext* context, bool hrtf, SoundSettings settings)
    : settings_(std::move(settings)),
      device_(device),
      context_(context),
      hrtf_(hrtf),
      followsDefault_(!settings_.device && watchDefaultOutput()) {}

void noteDefaultOutputChanged() { defaultOutputChanged = true; }

bool OpenAlDevice::connected() const {
    if (followsDefault_ && defaultOutputChanged) return false;
    ALCint connected = ALC_TRUE;
    if (alcIsExtensionPresent(device_, "ALC_EXT_disconnect") == ALC_TRUE)
        alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
    return connected == ALC_TRUE;
}

bool OpenAlDevice::reopen() {
    // Taken first: a change while the device reopens is followed again.
    if (followsDefault_) defaultOutputChanged = false;
    if (reopenInPlace()) return true;
    ALCdevice* device = openOutput(settings_);
    if (device == nullptr) return false;
    if (!isRealOutput(deviceName(device), std::getenv("ALSOFT_DRIVERS"))) {
        alcCloseDevice(device);
        return false;
    }
    // No AL call may run on a half-replaced device: the music thread and the
    // preloader wait here, then find their numbers stale.
    std::lock_guard lock(alMutex());
    ALCcontext* context = makeCurrentContext(device, settings_);
    if (context == nullptr) {
        alcMakeContextCurrent(context_);
        alcCloseDevice(device);
        return false;
    }
    beginDeviceGeneration();
    alcDestroyContext(context_);
    alcCloseDevice(device_);
    device_ = device;
    context_ = context;
    hrtf_ = hrtfActive(device_);
    return true;
}

// The objects stay valid on a reopened device; only the sounds stopped.
bool OpenAlDevice::reopenInPlace() {
    if (alcIsExtensionPresent(device_, "ALC_SOFT_reopen_device") != ALC_TRUE) return false;
    auto reopenDevice = reinterpret_cast<ReopenDevice>(alcGetProcAddress(device_, "alcReopenDeviceSOFT"));
    if (reopenDevice == nullptr) return false;
    std::vector<int> attributes;
    appendSoundAttributes(device_, settings_, attributes);
    attributes.push_back(0);
    std::lock_guard lock(alMutex());
    const char* name = settings_.device ? settings_.device->c_str() : nullptr;
    if (reopenDevice(device_, name, attributes.data()) != ALC_TRUE) return false;
    hrtf_ = hrtfActive(device_);
    return true;
}

OpenAlDevice::~OpenAlDevice() {
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

std::optional<double> OpenAlDevice::latencyMs() const {
    if (alcIsExtensionPresent(device_, "ALC_SOFT_device_clock") != ALC_TRUE) return std::nullopt;
    auto getInteger64 = reinterpret_cast<LPALCGETINTEGER64VSOFT>(
        alcGetProcAddress(device_, "alcGetInteger64vSOFT"));
    if (getInteger64 == nullptr) return std::nullopt;
    ALCint64SOFT nanoseconds = -1;
    getInteger64(device_, ALC_DEVICE_LATENCY_SOFT, 1, &nanoseconds);
    if (nanoseconds < 0) return std::nullopt;
    return static_cast<double>(nanoseconds) / 1e6;
}

}  // namespace platform
