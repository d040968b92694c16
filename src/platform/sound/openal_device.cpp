#include "platform/sound/openal_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound/latency_config.h"

namespace platform {
namespace {

constexpr std::string_view kNullDeviceName = "No Output";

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
        device = alcOpenDevice(settings.device ? settings.device->c_str() : nullptr);
    }
    if (device == nullptr) return nullptr;
    if (!isRealOutput(deviceName(device), std::getenv("ALSOFT_DRIVERS"))) {
        alcCloseDevice(device);
        return nullptr;
    }
    std::vector<int> attributes;
    appendSoundAttributes(device, settings, attributes);
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(device, context, hrtfActive(device)));
}

OpenAlDevice::OpenAlDevice(ALCdevice* device, ALCcontext* context, bool hrtf)
    : device_(device), context_(context), hrtf_(hrtf) {}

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
