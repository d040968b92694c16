// The real machine behind the Platform interface: OpenAL Soft sound, the
// terminal's keyboard and screen, and the clock on its 64 Hz grid.
#pragma once

#include <functional>

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/sound/sound_system.h"
#include "platform/terminal/terminal.h"

namespace platform {

// Constructing it puts a terminal on standard input into raw mode; every way
// out gives the terminal its settings back. One at a time per process.
// Engines it creates must be destroyed before it.
class SystemPlatform final : public Platform {
public:
    explicit SystemPlatform(SoundSettings sound = {}) : sound_(sound) {}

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

    // Whole milliseconds since the program started, on the monotonic clock: the trace's timestamps.
    static long long millisSinceStart();

    // Told when the sound goes (false) and when it is back (true), after the screen line.
    using SoundWatcher = std::function<void(bool back)>;
    void watchSound(SoundWatcher watcher) { soundWatcher_ = std::move(watcher); }

    // Said on the screen when the sound goes, and when it is back, in the
    // game's language (Hungarian unless told otherwise).
    struct SoundLossLines {
        std::string_view gone = "Elment a hang. A játék megáll, és vár, amíg visszajön. A Ctrl+C befejezi a játékot.\n";
        std::string_view back = "Visszajött a hang, a játék megy tovább.\n";
    };
    static constexpr SoundLossLines kEnglishSoundLossLines{
        "The sound has gone. The game stands still and waits for it. Ctrl+C ends the game.\n",
        "The sound is back, the game goes on.\n"};
    void sayLossIn(SoundLossLines lines) { lossLines_ = lines; }

private:
    // The game's clock: the monotonic clock less the time the sound was gone,
    // which stands still; a tick wakes for a key. Every wait looks after the
    // sound at least every kSoundCheckNanos.
    class GameWaiting final : public Waiting {
    public:
        explicit GameWaiting(SystemPlatform& platform) : platform_(platform) {}
        std::int64_t now() override { return nanosSinceStart() - stood_; }
        void until(std::int64_t deadline) override;
        bool untilKeyOr(std::int64_t deadline) override;
        // The clock stood still for that long.
        void standStill(std::int64_t nanos) { stood_ += nanos; }

    private:
        SystemPlatform& platform_;
        std::int64_t stood_ = 0;
    };

    // A game played by ear cannot go on deaf: when the sound has gone, waits
    // (a second between tries) until the device opens again, drops the keys
    // pressed meanwhile, and the game's clock does not count the wait. The
    // end of input ends the wait with InputClosed, as it ends a game anywhere.
    void keepSound();
    // A player who cannot attend (a page out of sight) misses nothing: the
    // game's clock stands still until the player can again.
    void standStillWhileUnattended();

    Terminal terminal_;
    SoundSystem sound_;
    GameWaiting waiting_{*this};
    TickSchedule schedule_;
    SoundWatcher soundWatcher_;
    SoundLossLines lossLines_;
};

}  // namespace platform
