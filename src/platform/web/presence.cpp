/*
 * Reports the program as out of sight exactly when the page is hidden.
 */
#include "platform/os/presence.h"

#include "platform/web/page.h"

namespace platform::os {

bool outOfSight() { return web::pageHidden(); }

}  // namespace platform::os
