/*
 * Wraps a platform so the first text written after a failed sound engine gets the press-a-key
 * sentence appended. createSoundEngine sets the flag, write uses it once, and told() then reports
 * that the window must wait.
 */
#include "app/failure_window.h"

namespace app {

std::string_view pressAKeyIn(speech::Language language) {
    return language == speech::Language::en ? kPressAKey : "Nyomj meg egy billentyűt az ablak bezárásához.";
}

std::string sayingPressAKey(std::string_view lines, std::string_view pressAKey) {
    // For example, "no sound\n" becomes "no sound. Press a key…\n", while an empty `lines` yields
    // only the sentence.
    const bool broken = !lines.empty() && lines.back() == '\n';
    std::string said(lines.substr(0, lines.size() - (broken ? 1 : 0)));
    // A sentence of its own, after the line's last one.
    if (!said.empty()) said += said.back() == '.' || said.back() == '!' || said.back() == '?' ? " " : ". ";
    said += pressAKey;
    return said + (broken ? "\n" : "");
}

std::unique_ptr<platform::SoundEngine> FailureWindow::createSoundEngine(std::string_view name) {
    std::unique_ptr<platform::SoundEngine> engine = inner().createSoundEngine(name);
    if (!engine) soundFailed_ = true;
    return engine;
}

void FailureWindow::write(std::string_view text) {
    // Writes before the failure, and every write after the one changed, pass through untouched.
    if (!soundFailed_ || told_) return inner().write(text);
    told_ = true;
    inner().write(sayingPressAKey(text, pressAKey_));
}

}  // namespace app
