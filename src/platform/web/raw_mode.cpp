// The page's keys come one by one, unechoed, always: raw mode is the page's
// way. The code word is typed in a field the page shows for it.
#include "platform/os/raw_mode.h"

#include "platform/web/page.h"

namespace platform::os {

RawMode::RawMode(ConsoleHandle) : active_(true) {}

RawMode::~RawMode() = default;

void RawMode::editLines(bool on) {
    if (on) web::askWord(web::lastLine());
}

}  // namespace platform::os
