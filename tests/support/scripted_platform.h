// The tests' virtual machine: the game runs on a virtual clock, with keys,
// random draws, failing engines and sound lengths scripted, and every call
// written down in the trace format, so that a test reads like a trace:
//
//   ScriptedPlatform machine;
//   machine.press({kDown, kEnter});
//   game::Game(machine).run(1);
//   EXPECT_TRUE(machine.log().has("play2D zenemotor hangok/menu/hangszoroteszt.wav"));
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/trace.h"
#include "support/trace_log.h"

namespace scripted {

// The codes one key press delivers: one plain code, or a prefix and a scan code.
using Keys = std::vector<int>;
inline const Keys kEnter{13};
inline const Keys kEsc{27};
inline const Keys kSpace{32};
inline const Keys kUp{224, 72};
inline const Keys kDown{224, 80};
inline const Keys kLeft{224, 75};
inline const Keys kRight{224, 77};
inline const Keys kHome{224, 71};
inline const Keys kDelete{224, 83};
inline const Keys kF1{0, 59};
inline Keys key(char c) { return Keys{static_cast<unsigned char>(c)}; }

class VirtualEngine;

// Where the game's `ticks`-th tick of 1 ms sleeps ends, counted from a grid
// point `fromMs` (a whole number of 15.625 ms ticks since the start), in the
// whole milliseconds the trace writes: every sleep ends on the clock's 64 Hz
// grid, so 64 ticks make a second.
constexpr long long afterTicks(long long fromMs, long long ticks) {
    return (fromMs * platform::kNanosPerMilli + ticks * platform::kTickNanos) / platform::kNanosPerMilli;
}

// The machine under the trace: virtual clock, scripted keys and draws, sounds
// that only remember what they were asked.
class VirtualMachine final : public platform::Platform {
public:
    std::unique_ptr<platform::SoundEngine> createSoundEngine(std::string_view name) override;
    void playSound(const std::string& wavFile, platform::Wait wait) override;
    bool kbhit() override;
    int getch() override;
    std::optional<std::string> readWord() override;
    void write(std::string_view text) override;
    void sleep(int ms) override;
    std::time_t time() override;
    void srand(unsigned seed) override;
    int rand() override;

    // Virtual nanoseconds since the start: the origin of the clock's 64 Hz
    // grid, on which every sleep ends (platform::sleepDeadline).
    std::int64_t nanos = 0;
    long long millis() const { return nanos / 1'000'000; }  // as the trace counts
    std::time_t timeBase = 1'700'000'000;
    std::string console;          // everything written
    std::deque<std::pair<std::int64_t, int>> keys;  // (due time in nanoseconds, code), in due order
    std::deque<int> randValues;   // handed out before the generator's own
    std::set<std::string, std::less<>> failingEngines;
    std::set<std::string, std::less<>> filesWithoutHandle;
    std::map<std::string, long long, std::less<>> durations;  // ms a sound lasts, by file
    long long defaultDuration = 1000;
    bool fileLengths = false;     // sounds without a set duration last as long as their file
    // Asked for keys whenever the game reads or polls with no key due; keys
    // queued for later still come at their time.
    std::function<void()> player;
    // A player who listens while a blocking read waits: the clock runs on in
    // steps of `listenStepMs`, consulting it after each, until a key is due.
    // It returns false once it will press nothing more; the read then goes on
    // as without it (to the next key, or the end of input).
    std::function<bool()> listener;
    long long listenStepMs = 20;

    // The ear: what is sounding now, and what was ever asked to play.
    bool sounding(std::string_view file) const;
    int timesPlayed(std::string_view file) const;
    int liveEngines() const { return static_cast<int>(engines_.size()); }
    int liveSounds() const;

    long long durationOf(std::string_view file) const;
    void attach(VirtualEngine* engine) { engines_.push_back(engine); }
    void detach(VirtualEngine* engine);
    void heard(std::string_view file) { ++playCounts_[std::string(file)]; }

private:
    bool keyDue() const { return !keys.empty() && keys.front().first <= nanos; }
    void listenUntilKeyDue();
    unsigned generator_ = 1;
    std::vector<VirtualEngine*> engines_;
    std::map<std::string, int, std::less<>> playCounts_;
};

// The virtual machine wrapped in the trace. The game is given this platform;
// the test scripts the machine and reads the log.
class ScriptedPlatform final : public platform::Platform {
public:
    ScriptedPlatform();

    // Key presses due now, or after the keys already queued.
    void press(std::initializer_list<Keys> presses);
    void press(const std::vector<Keys>& presses);
    // Key presses due at a virtual time (ms since the start).
    void pressAt(long long ms, std::initializer_list<Keys> presses);
    void pressAt(long long ms, const std::vector<Keys>& presses);
    // Characters of a typed line as key codes (the code entry reads them).
    void type(std::string_view text);
    void randValues(std::initializer_list<int> values);
    void setTime(std::time_t seconds) { machine_.timeBase = seconds; }
    void failEngine(std::string_view name) { machine_.failingEngines.emplace(name); }
    void giveNoHandle(std::string_view file) { machine_.filesWithoutHandle.emplace(file); }
    void setDuration(std::string_view file, long long ms) { machine_.durations[std::string(file)] = ms; }
    void setPlayer(std::function<void()> player) { machine_.player = std::move(player); }
    void setListener(std::function<bool()> listener, long long stepMs) {
        machine_.listener = std::move(listener);
        machine_.listenStepMs = stepMs;
    }

    // Sounds without a set duration last as long as their recording (read
    // when each is played, so a rewritten file counts anew), as a rendered
    // mix needs; a file that cannot be read keeps the default.
    void useFileLengths() { machine_.fileLengths = true; }

    // The trace's "argc" line, as the program writes it before the game starts.
    void recordArgumentCount(int argc) { traced_.recordArgumentCount(argc); }
    // The trace's "end" line, as the program writes it once the game has released everything.
    void recordEnd() { traced_.recordEnd(); }
    // What the game did, with the keys and words it read: the trace without
    // the lines only a replay needs (the header, argc, polls, time, draws, the end).
    TraceLog log() const;
    // Every line of the trace.
    TraceLog fullLog() const { return TraceLog::parse(trace_.str()); }
    // The trace as written, for a replay.
    std::string traceText() const { return trace_.str(); }
    void clearLog() { trace_.str(""); }
    const std::string& console() const { return machine_.console; }
    void clearConsole() { machine_.console.clear(); }
    // Virtual milliseconds since the start (whole ones, as the trace writes them).
    long long now() const { return machine_.millis(); }
    // Virtual nanoseconds since the start, for a renderer that mixes up to the clock.
    std::int64_t nanos() const { return machine_.nanos; }
    bool sounding(std::string_view file) const { return machine_.sounding(file); }
    int timesPlayed(std::string_view file) const { return machine_.timesPlayed(file); }
    int liveEngines() const { return machine_.liveEngines(); }
    int liveSounds() const { return machine_.liveSounds(); }
    bool keysLeft() const { return !machine_.keys.empty(); }

    std::unique_ptr<platform::SoundEngine> createSoundEngine(std::string_view name) override;
    void playSound(const std::string& wavFile, platform::Wait wait) override;
    bool kbhit() override;
    int getch() override;
    std::optional<std::string> readWord() override;
    void write(std::string_view text) override;
    void sleep(int ms) override;
    std::time_t time() override;
    void srand(unsigned seed) override;
    int rand() override;

private:
    std::int64_t lastDue() const;
    void pressAtNanos(std::int64_t due, const std::vector<Keys>& presses);
    VirtualMachine machine_;
    std::ostringstream trace_;
    platform::TracePlatform traced_;
};

}  // namespace scripted
