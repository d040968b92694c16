// The journal platform: the game replayed from its trace. Every answer the
// game gets from the world (keys, polls, words, time, draws, handles, finished
// sounds, engines that could not start) comes from the trace, and everything
// the game does is compared with the trace's next line. The first difference
// stops the replay.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/journal/journal_file.h"
#include "platform/platform.h"

namespace platform {

// Thrown through the game when the replay stops. Not a std::exception, so no
// handler of the game's own can take it for a failing sound and go on.
struct ReplayStopped {};

// How a replay ended.
struct ReplayOutcome {
    enum class Kind { replayed, differs, cut, stoppedByPlayer };
    Kind kind = Kind::replayed;
    std::string message;  // one line; empty when the whole trace replayed
};

class JournalPlatform final : public Platform {
public:
    struct Pace {
        bool realTime = false;  // wait for the recorded moments on the monotonic clock
        // Asked while waiting at real speed: true ends the replay (the player's Esc).
        std::function<bool()> stopRequested;
        // Told each time the clock moves on, before the call that moved it goes
        // on: a renderer mixes up to there, so a sound starts where the trace places it.
        std::function<void(std::int64_t)> clockMoved;
    };

    // `outputs`, when given, also receives every sound and text (the real
    // machine's sound device and screen when a replay is heard); its answers
    // are never used. It must outlive this platform.
    JournalPlatform(Journal journal, Platform* outputs, Pace pace);
    ~JournalPlatform() override;

    int argumentCount() const { return journal_.argc; }
    // "hu", or the language the trace's "lang" line names.
    const std::string& language() const { return journal_.language; }
    // The game has returned and released its engines: the trace's run must end here.
    void finish();
    const ReplayOutcome& outcome() const { return outcome_; }
    bool stopped() const { return stopped_; }
    // The replay's clock: where the trace places the moment the game is at.
    std::int64_t virtualNanos() const { return now_; }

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

    // Used by the journal's engines and sounds.
    void expectOutput(const std::string& entry);
    // A play: the trace's line is the request, with the handle's number when
    // one was handed out. `entry` writes the line for a handle (0: none).
    // Returns the id, or 0 for no handle.
    int expectPlay(const std::function<std::string(int handle)>& entry);
    bool pollFinished(int id);
    // As expectOutput, but never throws: engines are dropped while the game unwinds.
    void expectOutputQuietly(const std::string& entry) noexcept;

private:
    const JournalLine* peek() const;
    const JournalLine& take();  // the next line, which exists
    // The input the game asks for must be next, a line of its kind; `asked`
    // says what the game did.
    template <typename Kind>
    Kind takeInput(std::string_view asked);
    [[noreturn]] void differs(std::string_view asked);
    [[noreturn]] void stop(ReplayOutcome::Kind kind, std::string message);
    void checkRunning();
    // Throws InputClosed where the input ended while the game waited for its sound.
    void endSoundWait();
    void countPoll();
    void moveClockTo(std::int64_t nanos);
    void keepPace();

    Journal journal_;
    std::size_t next_ = 0;
    Platform* outputs_;
    Pace pace_;
    std::int64_t now_ = 0;
    long long emptyKeyPolls_ = 0;
    long long unfinishedPolls_ = 0;
    long long pollsSinceLine_ = 0;
    int lastSoundId_ = 0;
    bool stopped_ = false;
    bool finished_ = false;
    ReplayOutcome outcome_;
};

}  // namespace platform
