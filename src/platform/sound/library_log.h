// What the sound libraries write about themselves kept off the player's
// screen, where a screen reader would read it out between the game's lines:
// OpenAL Soft's own log ("AL lib: (EE) ...", on a device that fails or a
// sound server that goes) and ALSA's complaints (a machine without a sound
// card) become notes, which the trace keeps when it is on and nothing shows
// otherwise. A player who sets ALSOFT_LOGLEVEL or ALSOFT_LOGFILE gets OpenAL
// Soft's and ALSA's own way instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/os/library_log.h"

namespace platform {

class SoundLibraryLog {
public:
    // Before any other thread starts (it sets the environment) and before the
    // first call into OpenAL Soft, which reads ALSOFT_LOGFILE once.
    // `noted`: whether notes go anywhere; without, the log goes to /dev/null.
    explicit SoundLibraryLog(bool noted);
    // Notes what is still on its way, then stops reading.
    ~SoundLibraryLog();
    // Returns once every line written so far has been noted (or after half a
    // second at most): before the trace ends, so it keeps the last of the log.
    void settle();
    SoundLibraryLog(const SoundLibraryLog&) = delete;
    SoundLibraryLog& operator=(const SoundLibraryLog&) = delete;

private:
    void readLines();

    std::unique_ptr<os::OpenAlLogChannel> channel_;  // what OpenAL Soft logs into; none when noted nowhere
    std::thread reader_;
    std::atomic<std::int64_t> lastReadMs_{0};  // when the reader last took a piece, milliseconds since start
};

// Whether the player asked OpenAL Soft for its log: the values of
// ALSOFT_LOGLEVEL and ALSOFT_LOGFILE (null when unset).
bool playerWantsLibraryLog(const char* logLevel, const char* logFile);

// Hands each whole line of `text` to note(); the unfinished rest stays in
// `pending` for the next piece. `flush` notes the rest as well.
void noteLines(std::string_view text, std::string& pending, bool flush);

}  // namespace platform
