// The keys the page pushes, already as the codes the game reads (the Windows
// console's table: 224 or 0 and a scan code for the arrows, F keys and the
// rest; characters as their UTF-8 bytes). The input never ends: the page
// stays while the program runs.
#include "platform/os/console_input.h"

#include "platform/web/page.h"

namespace platform::os {

InputForm inputForm(ConsoleHandle) { return InputForm::keyCodes; }

InputWait waitForInput(ConsoleHandle, std::int64_t nanos) {
    if (web::waitingKeys().empty() && nanos != 0) web::waitForKeysOrTime(nanos);
    return web::waitingKeys().empty() ? InputWait::nothing : InputWait::ready;
}

InputRead takeInput(ConsoleHandle input, std::string& into, std::size_t limit) {
    std::string& keys = web::waitingKeys();
    if (keys.empty()) waitForInput(input, -1);
    const std::size_t count = std::min(keys.size(), limit > into.size() ? limit - into.size() : 1);
    into.append(keys, 0, count);
    keys.erase(0, count);
    return count > 0 ? InputRead::taken : InputRead::nothing;
}

}  // namespace platform::os
