// The context both devices (OpenAL Soft's and the browser's) make the same way.
#include <AL/alc.h>

#include <vector>

#include "platform/sound/openal_device.h"

namespace platform {

ALCcontext* makeCurrentContext(ALCdevice* device, const SoundSettings& settings) {
    std::vector<int> attributes;
    appendSoundAttributes(device, settings, attributes);
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (context != nullptr && alcMakeContextCurrent(context) == ALC_TRUE) return context;
    if (context != nullptr) alcDestroyContext(context);
    return nullptr;
}

}  // namespace platform
