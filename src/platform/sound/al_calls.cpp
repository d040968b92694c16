/*
 * Gives every caller one shared lock, created on first use.
 */
#include "platform/sound/al_calls.h"

namespace platform {

std::recursive_mutex& alMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace platform
