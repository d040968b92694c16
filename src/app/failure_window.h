// A start that fails, said where the player can read it. Opened from
// Explorer or the Start menu, the game's window closes the moment the
// program ends; there the failure's line also says how to close the window,
// which then waits for that key (platform/os/console_window.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/forwarding_platform.h"
#include "speech/language.h"

namespace app {

// The program's own lines ("vaksotet: …") are English.
inline constexpr std::string_view kPressAKey = "Press a key to close this window.";

// The same, in the game's language, for the game's own line.
std::string_view pressAKeyIn(speech::Language language);

// `lines` with `pressAKey` said at the end of its last line, before its line break.
std::string sayingPressAKey(std::string_view lines, std::string_view pressAKey);

// Below the trace, over the real machine: the game's sound-failure line (the
// line written once an engine could not be made) says how to close the
// window. The trace keeps the game's own line, so a replay on any system
// finds the game's words.
class FailureWindow final : public platform::ForwardingPlatform {
public:
    FailureWindow(platform::Platform& inner, std::string_view pressAKey)
        : ForwardingPlatform(inner), pressAKey_(pressAKey) {}

    std::unique_ptr<platform::SoundEngine> createSoundEngine(std::string_view name) override;
    void write(std::string_view text) override;

    // The failure's line was said with the key to press: the window must wait for it.
    bool told() const { return told_; }

private:
    std::string_view pressAKey_;
    bool soundFailed_ = false;
    bool told_ = false;
};

}  // namespace app
