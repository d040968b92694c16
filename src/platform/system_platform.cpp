#include "platform/system_platform.h"

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/os/presence.h"

namespace platform {
namespace {

// A lost device is noticed within this, however long the sleep.
constexpr std::int64_t kSoundCheckNanos = 250 * kNanosPerMilli;
// How often a lost device is tried again.
constexpr std::int64_t kReopenEveryNanos = 1'000 * kNanosPerMilli;

}  // namespace

void SystemPlatform::GameWaiting::until(std::int64_t deadline) {
    ClockWaiting clock;
    for (;;) {
        const std::int64_t real = deadline + stood_;
        const std::int64_t now = nanosSinceStart();
        if (now >= real) return;
        clock.until(std::min(real, now + kSoundCheckNanos));
        platform_.keepSound();
    }
}

bool SystemPlatform::GameWaiting::untilKeyOr(std::int64_t deadline) {
    const bool key = platform_.terminal_.awaitKey(deadline + stood_);
    platform_.keepSound();
    return key;
}

void SystemPlatform::standStillWhileUnattended() {
    if (!os::outOfSight()) return;
    const std::int64_t noticed = nanosSinceStart();
    ClockWaiting clock;
    while (os::outOfSight()) clock.until(nanosSinceStart() + kSoundCheckNanos);
    waiting_.standStill(nanosSinceStart() - noticed);
}

void SystemPlatform::keepSound() {
    standStillWhileUnattended();
    if (!sound_.lost()) return;
    const std::int64_t noticed = nanosSinceStart();
    terminal_.write(lossLines_.gone);
    if (soundWatcher_) soundWatcher_(false);
    ClockWaiting clock;
    // Ctrl+C, SIGTERM and SIGHUP end the program from their handlers, even
    // here; the end of input (a pipe's) ends the game as soon as it comes.
    for (std::int64_t next = noticed + kReopenEveryNanos; !sound_.reopen(); next += kReopenEveryNanos) {
        while (terminal_.awaitKey(next)) terminal_.dropWaitingKeys();
        terminal_.kbhit();  // throws InputClosed once the input has ended
        clock.until(std::max(next, nanosSinceStart()));
    }
    terminal_.dropWaitingKeys();
    waiting_.standStill(nanosSinceStart() - noticed);
    terminal_.write(lossLines_.back);
    if (soundWatcher_) soundWatcher_(true);
}

// Every engine is a group of sources on the one shared device; the name is
// the game's own and matters only to the trace.
std::unique_ptr<SoundEngine> SystemPlatform::createSoundEngine(std::string_view) { return sound_.createEngine(); }

void SystemPlatform::playSound(const std::string& wavFile, Wait wait) {
    sound_.playWave(wavFile, wait);
    keepSound();
}

bool SystemPlatform::kbhit() { return terminal_.kbhit(); }

// A key may be long in coming (a menu waits for one): the sound is looked after meanwhile.
int SystemPlatform::getch() {
    for (;;) {
        const std::int64_t deadline = nanosSinceStart() + kSoundCheckNanos;
        // False before the deadline: the input has ended, and getch says so.
        if (terminal_.awaitKey(deadline) || nanosSinceStart() < deadline) break;
        keepSound();
    }
    return terminal_.getch();
}

std::optional<std::string> SystemPlatform::readWord() { return terminal_.readWord(); }

void SystemPlatform::write(std::string_view text) { terminal_.write(text); }

// A tick wakes for a key and keeps the grid's time (see clock.h).
void SystemPlatform::sleep(int ms) { sleepOnSchedule(ms, schedule_, waiting_); }

std::time_t SystemPlatform::time() { return wallClockSeconds(); }

void SystemPlatform::srand(unsigned seed) { std::srand(seed); }

int SystemPlatform::rand() { return std::rand(); }

long long SystemPlatform::millisSinceStart() { return platform::millisSinceStart(); }

}  // namespace platform
