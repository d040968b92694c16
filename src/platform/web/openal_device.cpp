// The browser's OpenAL (emscripten's, over Web Audio): one device, named
// "Emscripten OpenAL", and a context that takes only a few attributes (any
// other gives none). What it cannot do is left out, not imitated: the device
// is never lost or reopened (a page out of sight stands the game still
// instead: see web/visibility.h), no other device can be chosen, and it does
// not tell its latency.
#include "platform/sound/openal_device.h"

#include <vector>

#include "platform/sound/al_ext.h"

namespace platform {
namespace {

ALCcontext* currentContext(ALCdevice* device, SoundSettings settings) {
    std::vector<int> attributes;
    appendSoundAttributes(device, settings, attributes);
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (context != nullptr && alcMakeContextCurrent(context) == ALC_TRUE) return context;
    if (context != nullptr) alcDestroyContext(context);
    return nullptr;
}

}  // namespace

// HRTF (a PannerNode's 'HRTF' model) only when asked for: otherwise the
// browser pans by equal power. Automatic asks nothing, as off does.
void appendSoundAttributes(ALCdevice* device, SoundSettings settings, std::vector<int>& attributes) {
    if (settings.hrtf == HrtfMode::on && alcIsExtensionPresent(device, "ALC_SOFT_HRTF") == ALC_TRUE)
        attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_TRUE});
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::open(SoundSettings settings) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) return nullptr;
    ALCcontext* context = currentContext(device, settings);
    if (context == nullptr) {
        alcCloseDevice(device);
        return nullptr;
    }
    const bool hrtf = settings.hrtf == HrtfMode::on && alcIsExtensionPresent(device, "ALC_SOFT_HRTF") == ALC_TRUE;
    return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(device, context, hrtf, settings));
}

OpenAlDevice::OpenAlDevice(ALCdevice* device, ALCcontext* context, bool hrtf, SoundSettings settings)
    : settings_(std::move(settings)), device_(device), context_(context), hrtf_(hrtf), followsDefault_(false) {}

OpenAlDevice::~OpenAlDevice() {
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

bool OpenAlDevice::connected() const { return true; }

bool OpenAlDevice::reopen() { return false; }

std::optional<double> OpenAlDevice::latencyMs() const { return std::nullopt; }

}  // namespace platform
