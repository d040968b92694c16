// OpenAL's extension names. OpenAL Soft ships them in AL/alext.h; the
// browser's OpenAL (emscripten's) has no such header, and takes only the few
// defined here: what it does not offer, the code asks for by name and is told no.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else
#define ALC_HRTF_SOFT 0x1992
#define ALC_HRTF_STATUS_SOFT 0x1993
#define ALC_HRTF_DISABLED_SOFT 0x0000
#define ALC_HRTF_ENABLED_SOFT 0x0001
#define ALC_CONNECTED 0x313
#define AL_DIRECT_CHANNELS_SOFT 0x1033
#endif
