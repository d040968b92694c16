// The browser's OpenAL (emscripten's, over Web Audio): one device, named
// "Emscripten OpenAL", and a context that takes only a few attributes (any
// other gives none). What it cannot do is left out, not imitated: the device
// is never lost or reopened (a page out of sight stands the game still
// instead: see os/presence.h), no other device can be chosen, and it does
// not tell its latency.
#include "platform/sound/openal_device.h"

#include <emscripten.h>

#include <vector>

#include "platform/sound/al_ext.h"

// Emscripten's OpenAL makes its AudioContext with no latency hint, so the
// browser keeps its own queue (Chromium on PulseAudio: 512 frames, about
// 12 ms, before the server's). Low latency, the game's default as on the
// desktop, asks for the least the browser gives (latencyHint 0: 128 frames
// there); normal leaves the browser's own, for a computer too slow for that.
// The page keeps its window across starts, so each start says again which.
EM_JS(void, vaksotet_choose_latency, (int least), {
    if (typeof window == "undefined") return;
    var Made = window.AudioContext || window.webkitAudioContext;
    if (!Made) return;
    if (!Made.vaksotetLatency) {
        var Base = Made;
        Made = function(options) {
            var asked = Made.vaksotetLatency.least ? {latencyHint: 0} : {};
            return new Base(Object.assign(asked, options || {}));
        };
        Made.prototype = Base.prototype;
        Made.vaksotetLatency = {least: false};
        window.AudioContext = Made;
    }
    Made.vaksotetLatency.least = least != 0;
});

namespace platform {
namespace {

// HRTF (a PannerNode's 'HRTF' model) only when asked for: otherwise the
// browser pans by equal power. Automatic asks nothing, as off does.
bool asksForHrtf(ALCdevice* device, const SoundSettings& settings) {
    return settings.hrtf == HrtfMode::on && alcIsExtensionPresent(device, "ALC_SOFT_HRTF") == ALC_TRUE;
}

}  // namespace

void appendSoundAttributes(ALCdevice* device, SoundSettings settings, std::vector<int>& attributes) {
    if (asksForHrtf(device, settings))
        attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_TRUE});
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::open(SoundSettings settings) {
    vaksotet_choose_latency(settings.latency == LatencyMode::low ? 1 : 0);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) return nullptr;
    ALCcontext* context = makeCurrentContext(device, settings);
    if (context == nullptr) {
        alcCloseDevice(device);
        return nullptr;
    }
    const bool hrtf = asksForHrtf(device, settings);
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
