/*
 * A scripted machine for the game's tests, on a virtual nanosecond clock. VirtualMachine holds
 * keys queued with due times, sound durations and plays, and rand values taken from a queue or
 * from a seeded generator. Its engines keep VirtualSounds whose end is fixed on that clock when
 * they are played. ScriptedPlatform passes each platform call to traced_, which is built over the
 * machine and trace_ and reads the machine's millis as its time. log() gives that trace without
 * the entries that matter only to replay. A test queues keys and rand values before it runs the
 * game.
 */
#include "support/scripted_platform.h"

#include <algorithm>
#include <cctype>

#include "platform/clock.h"
#include "platform/sound/audio_file.h"

namespace scripted {

// ---------------------------------------------------------------- virtual sounds

namespace {

// The end time is fixed when the sound starts: the machine's nanos plus durationOf(file) in ms ×
// kNanosPerMilli. A looped sound ignores it and ends only when stopped.
class VirtualSound final : public platform::Sound {
public:
    VirtualSound(const VirtualMachine& machine, std::string file, bool looped, bool paused, bool tracked)
        : machine_(machine),
          file_(std::move(file)),
          looped_(looped),
          paused_(paused),
          tracked_(tracked),
          endsAt_(machine.nanos + machine.durationOf(file_) * platform::kNanosPerMilli) {}

    // Pausing leaves endsAt_ alone, so a paused sound still finishes at its original time.
    void setIsPaused(bool paused) override { paused_ = paused; }
    void setPosition(platform::vec3df) override {}
    bool isFinished() override { return finished(); }

    bool finished() const { return stopped_ || (!looped_ && machine_.nanos >= endsAt_); }
    // A sound counts as sounding only while it has not finished and is not paused.
    bool sounding() const { return !finished() && !paused_; }
    bool tracked() const { return tracked_; }
    const std::string& file() const { return file_; }
    void stop() { stopped_ = true; }

private:
    const VirtualMachine& machine_;
    std::string file_;
    bool looped_;
    bool paused_;
    bool tracked_;
    std::int64_t endsAt_;
    bool stopped_ = false;
};

}  // namespace

// Registers with the machine when built and unregisters when destroyed, so the machine-wide
// queries cover only engines that still exist.
class VirtualEngine final : public platform::SoundEngine {
public:
    explicit VirtualEngine(VirtualMachine& machine) : machine_(machine) { machine_.attach(this); }
    ~VirtualEngine() override { machine_.detach(this); }

    platform::Sound* play2D(const std::string& file, bool looped, bool startPaused, bool track) override {
        return play(file, looped, startPaused, track);
    }
    platform::Sound* play3D(const std::string& file, platform::vec3df, bool looped, bool startPaused,
                            bool track) override {
        return play(file, looped, startPaused, track);
    }
    // Marks every held sound stopped, tracked or not. The untracked ones are dropped on the next
    // play.
    void stopAllSounds() override {
        for (auto& sound : sounds_) sound->stop();
    }

    bool sounding(std::string_view file) const {
        return std::any_of(sounds_.begin(), sounds_.end(),
                           [&](const auto& sound) { return sound->file() == file && sound->sounding(); });
    }
    int liveSounds() const {
        return static_cast<int>(std::count_if(sounds_.begin(), sounds_.end(),
                                              [](const auto& sound) { return !sound->finished(); }));
    }

private:
    // Every request is recorded as heard, even one whose file later yields no handle.
    platform::Sound* play(const std::string& file, bool looped, bool startPaused, bool track) {
        machine_.heard(file);
        // Untracked sounds that have ended are forgotten; tracked ones live as
        // long as their engine, as the handle promises.
        std::erase_if(sounds_, [](const auto& sound) { return !sound->tracked() && sound->finished(); });
        auto sound = std::make_unique<VirtualSound>(machine_, file, looped, startPaused, track);
        // A file in filesWithoutHandle gets a null handle, and its sound is dropped without being
        // kept.
        if (machine_.filesWithoutHandle.contains(file)) return nullptr;  // cannot be opened: not heard
        // An untracked play returns null, yet its sound is kept and counts as sounding until it
        // ends.
        platform::Sound* handle = track ? sound.get() : nullptr;
        sounds_.push_back(std::move(sound));
        return handle;
    }

    VirtualMachine& machine_;
    std::vector<std::unique_ptr<VirtualSound>> sounds_;
};

// ---------------------------------------------------------------- the virtual machine

std::unique_ptr<platform::SoundEngine> VirtualMachine::createSoundEngine(std::string_view name) {
    // An engine name listed in failingEngines makes creation fail with null.
    if (failingEngines.contains(name)) return nullptr;
    return std::make_unique<VirtualEngine>(*this);
}

void VirtualMachine::detach(VirtualEngine* engine) { std::erase(engines_, engine); }

bool VirtualMachine::sounding(std::string_view file) const {
    return std::any_of(engines_.begin(), engines_.end(), [&](const VirtualEngine* e) { return e->sounding(file); });
}

// A file that was never played counts 0.
int VirtualMachine::timesPlayed(std::string_view file) const {
    auto found = playCounts_.find(file);
    return found == playCounts_.end() ? 0 : found->second;
}

int VirtualMachine::liveSounds() const {
    int live = 0;
    for (const VirtualEngine* engine : engines_) live += engine->liveSounds();
    return live;
}

// Takes the length from the durations map first. If fileLengths is set, it reads the real file and
// rounds up to whole ms: 12 frames at 8000 Hz gives (12000 + 7999) / 8000 = 2. Otherwise it uses
// defaultDuration.
long long VirtualMachine::durationOf(std::string_view file) const {
    auto found = durations.find(file);
    if (found != durations.end()) return found->second;
    if (fileLengths) {
        if (auto audio = platform::AudioFile::open(std::string(file), platform::Layout::asRecorded))
            return (audio->frames() * 1000 + audio->sampleRate() - 1) / audio->sampleRate();
    }
    return defaultDuration;
}

// Only Wait::untilEnd moves the clock forward, by the sound's whole length; Wait::no leaves it
// where it is.
void VirtualMachine::playSound(const std::string& wavFile, platform::Wait wait) {
    heard(wavFile);
    if (wait == platform::Wait::untilEnd) nanos += durationOf(wavFile) * platform::kNanosPerMilli;
}

// If no key is due yet, the player hook runs once, which may queue keys, before the check is made
// again.
bool VirtualMachine::kbhit() {
    if (!keyDue() && player) player();
    return keyDue();
}

// While the listener keeps returning true, the clock moves forward by listenStepMs but never past
// the next key's due time. With a 50 ms step and a key due at 20 ms, the clock stops at 20 ms.
void VirtualMachine::listenUntilKeyDue() {
    while (!keyDue() && listener && listener())
        nanos = keys.empty() ? nanos + listenStepMs * platform::kNanosPerMilli
                             : std::min<std::int64_t>(nanos + listenStepMs * platform::kNanosPerMilli, keys.front().first);
}

// When no key is left after the player and listener have run, the input counts as closed.
int VirtualMachine::getch() {
    if (!keyDue() && player) player();
    listenUntilKeyDue();
    if (keys.empty()) throw platform::InputClosed();
    nanos = std::max(nanos, keys.front().first);  // a blocking read waits for the key
    const int code = keys.front().second;
    keys.pop_front();
    return code;
}

// Leading whitespace keys are skipped; if nothing else is left, it returns nullopt. The word ends
// at the first whitespace key, which is consumed with it.
std::optional<std::string> VirtualMachine::readWord() {
    auto isSpace = [](int code) { return code == ' ' || code == '\t' || code == '\r' || code == '\n'; };
    while (!keys.empty() && isSpace(keys.front().second)) getch();
    if (keys.empty()) return std::nullopt;
    std::string word;
    while (!keys.empty() && !isSpace(keys.front().second)) word += static_cast<char>(getch());
    if (!keys.empty()) getch();  // the Enter (or space) that ended the word
    return word;
}

void VirtualMachine::write(std::string_view text) { console += text; }

// On the real clock's grid, by its own rule. A tick is not woken by a key
// due within it: the key is read when the tick ends, in the same pass of the
// game's loop as the real clock would read it.
void VirtualMachine::sleep(int ms) { nanos = std::max(nanos, platform::sleepDeadline(nanos, ms)); }

// Whole seconds only: 1.9 s of nanos adds 1 to timeBase.
std::time_t VirtualMachine::time() { return timeBase + static_cast<std::time_t>(nanos / 1'000'000'000); }

// Sets the generator's state; queued randValues still come first.
void VirtualMachine::srand(unsigned seed) { generator_ = seed; }

// A small linear congruential generator: deterministic for a seed, 0..32767.
int VirtualMachine::rand() {
    // Queued values are handed out in order and leave the generator untouched.
    if (!randValues.empty()) {
        const int value = randValues.front();
        randValues.pop_front();
        return value;
    }
    // The quotient by 65536 drops the low 16 bits, and % 32768 keeps the result in 0..32767. Seed
    // 1 gives 1103527590 / 65536 = 16838.
    generator_ = generator_ * 1103515245u + 12345u;
    return static_cast<int>((generator_ / 65536u) % 32768u);
}

// ---------------------------------------------------------------- the traced platform

TraceLog ScriptedPlatform::log() const {
    // These kinds are taken out, so tests match only the play, sound and console entries.
    static constexpr std::string_view kReplayOnly[] = {"vaksotet-trace", "argc",  "kbhit",        "finished",
                                                       "time",           "srand", "rand",         "end-of-input",
                                                       "end"};
    std::vector<TraceLog::Line> lines = fullLog().lines();
    std::erase_if(lines, [](const TraceLog::Line& line) {
        return std::any_of(std::begin(kReplayOnly), std::end(kReplayOnly),
                           [&](std::string_view kind) { return entryMatches(line.entry, kind); });
    });
    return TraceLog(std::move(lines));
}

// The lambda captures this and reads machine_.millis() each time it is called, so traced_ always
// sees the current virtual time.
ScriptedPlatform::ScriptedPlatform() : traced_(machine_, trace_, [this] { return machine_.millis(); }) {}

// The later of the clock and the last queued key, so a plain press() comes after everything
// already scripted.
std::int64_t ScriptedPlatform::lastDue() const {
    return machine_.keys.empty() ? machine_.nanos : std::max(machine_.nanos, machine_.keys.back().first);
}

void ScriptedPlatform::press(std::initializer_list<Keys> presses) { pressAtNanos(lastDue(), presses); }
void ScriptedPlatform::press(const std::vector<Keys>& presses) { pressAtNanos(lastDue(), presses); }
void ScriptedPlatform::pressAt(long long ms, std::initializer_list<Keys> presses) {
    pressAt(ms, std::vector<Keys>(presses));
}
void ScriptedPlatform::pressAt(long long ms, const std::vector<Keys>& presses) {
    pressAtNanos(ms * platform::kNanosPerMilli, presses);
}

void ScriptedPlatform::pressAtNanos(std::int64_t due, const std::vector<Keys>& presses) {
    // Keys are kept in due order; a press never overtakes one queued for the same time.
    for (const Keys& codes : presses) {
        for (int code : codes) {
            // upper_bound finds the position after every key due at the same time, so two presses
            // at 100 ms keep the order they were given in.
            auto at = std::upper_bound(machine_.keys.begin(), machine_.keys.end(), due,
                                       [](std::int64_t when, const auto& queued) { return when < queued.first; });
            machine_.keys.insert(at, {due, code});
        }
    }
}

// Every character is due at one moment, lastDue().
void ScriptedPlatform::type(std::string_view text) {
    const std::int64_t due = lastDue();
    // Since lastDue() is at least the due time of the last queued key, appending keeps the queue
    // ordered. The unsigned char cast makes bytes above 127 come out as codes 128 to 255 rather
    // than negative numbers.
    for (char c : text) machine_.keys.push_back({due, static_cast<unsigned char>(c)});
}

// Appended after any values still queued, and used before the generator.
void ScriptedPlatform::randValues(std::initializer_list<int> values) {
    machine_.randValues.insert(machine_.randValues.end(), values);
}

// This and each call below go to traced_, so the trace records every platform call the game makes.
std::unique_ptr<platform::SoundEngine> ScriptedPlatform::createSoundEngine(std::string_view name) {
    return traced_.createSoundEngine(name);
}
void ScriptedPlatform::playSound(const std::string& wavFile, platform::Wait wait) { traced_.playSound(wavFile, wait); }
bool ScriptedPlatform::kbhit() { return traced_.kbhit(); }
int ScriptedPlatform::getch() { return traced_.getch(); }
std::optional<std::string> ScriptedPlatform::readWord() { return traced_.readWord(); }
void ScriptedPlatform::write(std::string_view text) { traced_.write(text); }
void ScriptedPlatform::sleep(int ms) { traced_.sleep(ms); }
std::time_t ScriptedPlatform::time() { return traced_.time(); }
void ScriptedPlatform::srand(unsigned seed) { traced_.srand(seed); }
int ScriptedPlatform::rand() { return traced_.rand(); }

}  // namespace scripted
