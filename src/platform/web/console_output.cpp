// The screen is the page's live region: each whole line the game writes
// becomes one line there. Standard error goes to the page's log as it is.
#include "platform/os/console_output.h"

#include <unistd.h>

#include <string>

#include "platform/web/page.h"

namespace platform::os {

void writeText(ConsoleHandle output, std::string_view text) {
    if (output != standardOutput()) {
        (void)::write(static_cast<int>(output), text.data(), text.size());
        return;
    }
    // The game writes whole lines; a piece without its end waits for the rest.
    static std::string pending;
    pending.append(text);
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
        web::showLine(std::string_view(pending).substr(0, end));
}

}  // namespace platform::os
