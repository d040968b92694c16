// The trace: a decorator over any Platform that writes every call as one line
// to a stream, so a session can be read back (or checked by a tool) afterwards.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/trace_lines.h"

namespace platform {

// The trace's values, spelled as its lines spell them.
using trace_lines::escapeLine;
using trace_lines::formatPosition;
using trace_lines::unescapeLine;

// Decorates any Platform: every call is passed on and written to `out` as one
// line in the trace format, flushed at once. Besides what the game does, it
// writes everything the game reads from the world, so that a replay can answer
// every question as the machine did: the argument count, each time() and
// rand() value, each poll that found a key, a finished sound or the end of
// input (with the count of polls that found none since the line before), and
// the end of input met by a read.
//
// Engines it returns wrap the inner engine, log under the name given to
// createSoundEngine, and must be destroyed before the TracePlatform.
// Only sleep writes no line, unless the end of input ends it (while the game
// waits for a lost sound): then "end-of-input", as after a play.
class TracePlatform final : public Platform {
public:
    using Millis = std::function<long long()>;  // whole milliseconds since the program started
    // Writes the header line. While it lives, the libraries' notes (a damaged
    // recording's) are traced as "decoder <text>" lines.
    TracePlatform(Platform& inner, std::ostream& out, Millis now);
    // Writes "end" unless recordEnd did.
    ~TracePlatform() override;
    TracePlatform(const TracePlatform&) = delete;
    TracePlatform& operator=(const TracePlatform&) = delete;

    // "argc <n>": the argument count the game is started with, before its first call.
    void recordArgumentCount(int argc);
    // "lang <name>": the language the game plays in, right after the argument
    // count; written for a language other than the default (Hungarian) only.
    void recordLanguage(std::string_view name);
    // "end": the game is over and every engine released. Written once.
    void recordEnd();
    // "sound-lost", "sound-back": the sound device went, and came back. The
    // game's clock stood still between them and no key was read; a replay
    // passes over them.
    void recordSoundLost();
    void recordSoundBack();

    std::unique_ptr<SoundEngine> createSoundEngine(std::string_view name) override;
    void playSound(const std::string& wavFile, Wait wait) override;
    bool kbhit() override;
    int getch() override;
    std::optional<std::string> readWord() override;
    void write(std::string_view text) override;
    void sleep(int ms) override;
    std::time_t time() override;
    void srand(unsigned seed) override;
    int rand() override;

    // Writes "<ms> <text>" as one line and flushes it. Used by the traced
    // engines, and by the decoder's threads for its notes.
    void log(std::string_view text);
    // Tracked sounds are numbered from 1 across all engines, in the order handed out.
    int nextSoundId() { return ++lastSoundId_; }
    // A poll of a tracked sound: a finished one writes "finished #<id> <polls>",
    // an unfinished one is only counted.
    void logFinishedPoll(int id, bool finished);

private:
    void writeLine(std::string_view text);

    Platform& inner_;
    std::ostream& out_;
    Millis now_;
    std::mutex mutex_;  // lines come from the decoder's threads too
    int lastSoundId_ = 0;
    // Polls that found nothing since the last line: a replay answers the same
    // polls "no", so a key comes in the very tick that saw it.
    long long emptyKeyPolls_ = 0;
    long long unfinishedPolls_ = 0;
    bool ended_ = false;
};

}  // namespace platform
