// Whether the player can attend to the game at all: in the browser, a page
// out of sight (another tab, a minimised window) gets its timers slowed to
// about once a second, so the game stands still until it is seen again, as it
// does while its sound is lost. A console program is always attended.
#pragma once

namespace platform::os {

bool outOfSight();

}  // namespace platform::os
