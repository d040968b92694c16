// The game's clock: sleeps on a fixed 64 Hz grid, the way the console the game
// was tuned on counts its system timer, so time limits counted in 1 ms sleeps
// keep their length (1 ms sleeps are one tick each, a second is 64 ticks).
//
// A tick wakes for a key. A sleep of one grid step or less (the tick of a
// timed loop that then polls the keyboard) returns as soon as a key is
// waiting, so the key is read within a millisecond instead of at the end of
// the tick. The grid keeps its time: the deadline of a sleep cut short is
// carried to the next sleep, which counts from that deadline instead of from
// the moment it is asked, and so ends on the grid point where it would have
// ended had the first one run its full length. N ticks therefore end N grid
// steps after the first began, however many keys arrive (a burst of keys
// runs a few ticks early; the ticks after it wait the longer). A sleep that
// runs to its deadline carries nothing on. Longer sleeps (pauses, deaf
// periods) are never cut short by keys; they too count from a carried deadline.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace platform {

inline constexpr std::int64_t kNanosPerMilli = 1'000'000;
inline constexpr std::int64_t kTickNanos = 15'625'000;  // one tick of the 64 Hz grid

// Nanoseconds on the monotonic clock since the program started; the grid's origin.
std::int64_t nanosSinceStart();
// Whole milliseconds since the program started, for the trace.
long long millisSinceStart();

// When a sleep of `ms` asked at `now` (nanoseconds since the origin) ends: the
// first grid point at least `ms` after the tick the call falls in. Counting
// from the tick, as a tick-driven timer does, makes a 1 ms sleep end at the
// next tick and a whole second exactly 64 ticks after the last one, however
// late in its tick the call came. A result not after `now` means no wait.
// The one rule every sleep keeps: the real clock's, the replay's and the
// tests' virtual machine's.
std::int64_t sleepDeadline(std::int64_t now, int ms);

// The deadlines of a chain of sleeps some of which keys cut short.
class TickSchedule {
public:
    // Only a tick's sleep (one grid step or less) wakes for a key.
    static bool wakesForKeys(int ms) { return ms > 0 && ms * kNanosPerMilli <= kTickNanos; }

    // When a sleep of `ms` asked at `now` ends: counted from the carried
    // deadline while that is still ahead, else from `now`.
    std::int64_t deadline(std::int64_t now, int ms) const;
    // The sleep that was to end at `deadline` returned early for a key.
    void cutShort(std::int64_t deadline) { carried_ = deadline; }
    // The sleep ran to its deadline.
    void ranFull() { carried_.reset(); }

private:
    std::optional<std::int64_t> carried_;
};

// What a sleep waits on: the monotonic clock and, for ticks, the keyboard.
// Times are nanoseconds since the origin.
class Waiting {
public:
    virtual ~Waiting() = default;
    virtual std::int64_t now() = 0;
    virtual void until(std::int64_t deadline) = 0;
    // Returns true as soon as a key is waiting, false at the deadline (or
    // earlier when no key can come any more: the caller sleeps the rest).
    virtual bool untilKeyOr(std::int64_t deadline) = 0;
};

// One sleep of `ms` on `schedule`; ms <= 0 returns at once.
void sleepOnSchedule(int ms, TickSchedule& schedule, Waiting& waiting);

// The monotonic clock with absolute deadlines, so the ticks never drift; no keyboard.
class ClockWaiting : public Waiting {
public:
    std::int64_t now() override;
    void until(std::int64_t deadline) override;
    bool untilKeyOr(std::int64_t deadline) override;
};

// Wall-clock seconds, for seeding the random numbers.
std::time_t wallClockSeconds();

}  // namespace platform
