// Where the sound libraries write about themselves, taken off the screen:
// OpenAL Soft's log, read through a channel of the system's (a pseudo-
// terminal on POSIX, a pipe on Windows), and where the system has it, ALSA's
// complaints. What becomes of the lines (notes, one a line) is the portable
// sound/library_log.h's business.
#pragma once

#include <memory>
#include <string>

namespace platform::os {

// ALSA's complaints (alsa-lib, which OpenAL Soft loads on Linux) become
// notes instead of lines on standard error; nothing where there is no ALSA.
void noteAlsaComplaints();

// OpenAL Soft's log goes nowhere. Before OpenAL Soft's first call: it looks
// where to log once.
void discardOpenAlLog();

// A channel OpenAL Soft writes its log into, read here as the lines come.
class OpenAlLogChannel {
public:
    // Points OpenAL Soft's log at a new channel (ALSOFT_LOGFILE), before its
    // first call and before any other thread starts (it sets the
    // environment); nullptr, and nothing changed, when none can be made.
    static std::unique_ptr<OpenAlLogChannel> open();
    // Stops nothing OpenAL Soft writes: the log's own ends stay open until
    // the process ends, as OpenAL Soft may still write while it ends.
    virtual ~OpenAlLogChannel() = default;

    enum class Read {
        piece,      // a piece of the log was appended (not always whole lines)
        stopAsked,  // askToStop() was called; said once, and later reads go on
        quiet,      // nothing came within the wait
        broken,     // the channel failed: nothing more will come
    };
    // Waits for the next piece of the log, at most `waitMs` (negative: until
    // a piece comes or a stop is asked).
    virtual Read read(std::string& into, int waitMs) = 0;
    // Wakes a reader that waits; from any thread.
    virtual void askToStop() = 0;
    // Nothing written so far waits to be read.
    virtual bool nothingWaiting() = 0;

protected:
    OpenAlLogChannel() = default;
    OpenAlLogChannel(const OpenAlLogChannel&) = delete;
    OpenAlLogChannel& operator=(const OpenAlLogChannel&) = delete;
};

}  // namespace platform::os
