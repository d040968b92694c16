/*
 * Reports the program as never out of sight on this platform.
 */
#include "platform/os/presence.h"

namespace platform::os {

bool outOfSight() { return false; }

}  // namespace platform::os
