/*
 * Replays a trace in place of the real machine. Each call of the game either takes its answer from
 * the journal's next line or is compared with it. take() advances the cursor, restarts the poll
 * counts and moves the virtual clock to that line's moment. JournalEngine and JournalSound route
 * sound calls through expectOutput, expectPlay and pollFinished, and forward them to the heard
 * outputs when there are any. The first difference records an outcome and throws ReplayStopped;
 * from then on checkRunning throws at every call.
 */
#include "platform/journal/journal_platform.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/os/clock.h"
#include "platform/trace_lines.h"

namespace platform {
namespace {

// A game diverted into a loop that polls for ever would never reach a line
// that differs; past this many polls with no line the replay stops instead.
constexpr long long kPollLimit = 20'000'000;

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

class JournalSound final : public Sound {
public:
    JournalSound(JournalPlatform& journal, int id, Sound* output) : journal_(journal), id_(id), output_(output) {}

    void setIsPaused(bool paused) override {
        journal_.expectOutput(trace_lines::SetIsPaused{id_, paused}.text());
        // The trace is checked first, so a differing call throws before the heard sound changes.
        if (output_ != nullptr) output_->setIsPaused(paused);
    }
    void setPosition(vec3df position) override {
        journal_.expectOutput(trace_lines::SetPosition{id_, position}.text());
        if (output_ != nullptr) output_->setPosition(position);
    }
    // Answered from the trace alone; the heard sound's own state is never asked.
    bool isFinished() override { return journal_.pollFinished(id_); }

private:
    JournalPlatform& journal_;
    int id_;
    Sound* output_;  // the heard sound, when there is one
};

class JournalEngine final : public SoundEngine {
public:
    JournalEngine(JournalPlatform& journal, std::string name, std::unique_ptr<SoundEngine> output)
        : journal_(journal), name_(std::move(name)), output_(std::move(output)) {}

    ~JournalEngine() override {
        // Quiet because a destructor may run while the game unwinds. The heard engine is released
        // only after its drop line is matched.
        journal_.expectOutputQuietly(trace_lines::Drop{name_}.text());
        output_.reset();
    }

    Sound* play2D(const std::string& file, bool looped, bool startPaused, bool track) override {
        const int id = journal_.expectPlay([&](int handle) {
            return trace_lines::Play2D{name_, file, looped, track, handle}.text();
        });
        // The heard sound starts whatever the trace says. When the trace gave no handle, handle
        // returns null and the heard sound is not wrapped.
        Sound* heard = output_ ? output_->play2D(file, looped, startPaused, track) : nullptr;
        return handle(id, heard);
    }

    Sound* play3D(const std::string& file, vec3df at, bool looped, bool startPaused, bool track) override {
        const int id = journal_.expectPlay([&](int handle) {
            return trace_lines::Play3D{name_, file, at, looped, startPaused, track, handle}.text();
        });
        Sound* heard = output_ ? output_->play3D(file, at, looped, startPaused, track) : nullptr;
        return handle(id, heard);
    }

    void stopAllSounds() override {
        journal_.expectOutput(trace_lines::StopAllSounds{name_}.text());
        if (output_) output_->stopAllSounds();
    }

private:
    // A handle exactly when the trace's game got one; the heard sound follows it if it started.
    Sound* handle(int id, Sound* heard) {
        if (id == 0) return nullptr;
        return sounds_.emplace_back(std::make_unique<JournalSound>(journal_, id, heard)).get();
    }

    JournalPlatform& journal_;
    std::string name_;
    std::unique_ptr<SoundEngine> output_;
    std::vector<std::unique_ptr<JournalSound>> sounds_;  // live as long as the engine, as handles do
};

}  // namespace

JournalPlatform::JournalPlatform(Journal journal, Platform* outputs, Pace pace)
    : journal_(std::move(journal)), outputs_(outputs), pace_(std::move(pace)) {}

JournalPlatform::~JournalPlatform() = default;

// ---------------------------------------------------------------- the trace's lines

const JournalLine* JournalPlatform::peek() const {
    return next_ < journal_.lines.size() ? &journal_.lines[next_] : nullptr;
}

const JournalLine& JournalPlatform::take() {
    const JournalLine& line = journal_.lines[next_++];
    // Every poll count restarts with each line taken, so a recorded poll count is measured from
    // the line before it.
    emptyKeyPolls_ = 0;
    unfinishedPolls_ = 0;
    pollsSinceLine_ = 0;
    moveClockTo(static_cast<std::int64_t>(line.ms) * kNanosPerMilli);
    return line;
}

void JournalPlatform::checkRunning() {
    if (stopped_) throw ReplayStopped{};
}

void JournalPlatform::endSoundWait() {
    const JournalLine* line = peek();
    if (line == nullptr || !line->endedSoundWait) return;
    take();
    // The end of input arrives inside the sleep or play that was waiting, as it did when the trace
    // was recorded.
    throw InputClosed();
}

void JournalPlatform::stop(ReplayOutcome::Kind kind, std::string message) {
    stopped_ = true;
    outcome_ = {kind, std::move(message)};
    throw ReplayStopped{};
}

void JournalPlatform::differs(std::string_view asked) {
    // Three cases: the next line is not what the game did; a complete trace has no lines left, so
    // the game should have ended; or the trace was cut, which is reported as cut rather than as a
    // difference.
    const JournalLine* line = peek();
    if (line != nullptr)
        stop(ReplayOutcome::Kind::differs, "line " + std::to_string(line->number) + ": expected " +
                                               quoted(line->entry) + ", got " + quoted(asked));
    const std::string last = std::to_string(journal_.lastLine);
    if (journal_.complete)
        stop(ReplayOutcome::Kind::differs,
             "line " + last + ": expected \"end\" (the game is over), got " + quoted(asked));
    stop(ReplayOutcome::Kind::cut, "the trace ends at line " + last + " in mid-game (cut short); the game went on with " +
                                       quoted(asked));
}

template <typename Kind>
Kind JournalPlatform::takeInput(std::string_view asked) {
    checkRunning();
    const JournalLine* line = peek();
    std::optional<Kind> input = line != nullptr ? Kind::parse(line->entry) : std::nullopt;
    if (!input) differs(asked);  // well-formed lines of its kind were checked when the file was read
    take();
    return *input;
}

void JournalPlatform::expectOutput(const std::string& entry) {
    checkRunning();
    const JournalLine* line = peek();
    if (line == nullptr || line->entry != entry) differs(entry);
    take();
}

void JournalPlatform::expectOutputQuietly(const std::string& entry) noexcept {
    // Once stopped, nothing is compared. Otherwise a difference is recorded and swallowed, and
    // stopped_ makes the game's next call throw.
    if (stopped_) return;
    try {
        expectOutput(entry);
    } catch (const ReplayStopped&) {
        // The outcome holds the difference; the next call of the game stops it.
    }
}

int JournalPlatform::expectPlay(const std::function<std::string(int handle)>& entry) {
    checkRunning();
    const std::string request = entry(0);
    const JournalLine* line = peek();
    if (line == nullptr) differs(request);
    if (line->entry == request) {
        take();
        return 0;
    }
    // Handles are numbered in trace order across all engines. With lastSoundId_ at 2, the line
    // must carry handle 3, and 3 is returned.
    const std::string withHandle = entry(lastSoundId_ + 1);
    // If the trace's line is this request with some handle, the message shows the numbered line
    // expected here; otherwise it shows the bare request.
    if (line->entry != withHandle) differs(line->entry.starts_with(request + " #") ? withHandle : request);
    take();
    return ++lastSoundId_;
}

void JournalPlatform::countPoll() {
    // Empty polls of keys and sounds since the last line taken all add to this count; going past
    // 20,000,000 stops the replay as a difference.
    if (++pollsSinceLine_ > kPollLimit)
        differs("polls without end (" + std::to_string(kPollLimit) + " polls found nothing)");
}

bool JournalPlatform::pollFinished(int id) {
    checkRunning();
    const JournalLine* line = peek();
    if (line == nullptr) differs("finished #" + std::to_string(id) + " (a poll of a sound)");
    const std::optional<trace_lines::Finished> finished = trace_lines::Finished::parse(line->entry);
    // Polls of every sound share one count. Example: a finished line for this id with polls 3
    // makes three polls return false, raising the count to 3; the fourth takes the line and
    // returns true.
    if (finished && finished->id == id && unfinishedPolls_ >= finished->polls) {
        take();
        return true;
    }
    ++unfinishedPolls_;
    countPoll();
    return false;
}

void JournalPlatform::finish() {
    // Runs once; a replay that has already stopped keeps its outcome, and any stop raised below is
    // caught here.
    if (stopped_ || finished_) return;
    finished_ = true;
    try {
        // Lines left over mean the game ended early, and a trace without its end line is reported
        // as cut. Only a complete trace moves the clock to its end.
        if (peek() != nullptr) differs("end (the game is over)");
        if (!journal_.complete)
            stop(ReplayOutcome::Kind::cut, "the trace ends at line " + std::to_string(journal_.lastLine) +
                                               " without its \"end\" line (cut short)");
        moveClockTo(journal_.endMs * kNanosPerMilli);
    } catch (const ReplayStopped&) {
    }
}

// ---------------------------------------------------------------- the clock

void JournalPlatform::moveClockTo(std::int64_t nanos) {
    // The clock moves only forward, and clockMoved hears only real moves, but pacing is checked on
    // every call.
    if (nanos > now_) {
        now_ = nanos;
        if (pace_.clockMoved) pace_.clockMoved(now_);
    }
    keepPace();
}

void JournalPlatform::keepPace() {
    if (!pace_.realTime) return;
    for (;;) {
        const std::int64_t ahead = now_ - nanosSinceStart();
        if (ahead <= 0) return;
        if (pace_.stopRequested && pace_.stopRequested()) {
            const JournalLine* line = peek();
            stop(ReplayOutcome::Kind::stoppedByPlayer,
                 "stopped by the player at line " +
                     std::to_string(line != nullptr ? line->number : journal_.lastLine));
        }
        // Naps of at most 10 ms keep a stop request answered quickly: being 35 ms ahead sleeps 10,
        // 10, 10 and 5 ms, asking before each.
        const std::int64_t nap = std::min<std::int64_t>(ahead, 10 * kNanosPerMilli);
        os::sleepUntil(os::monotonicNanos() + nap);
    }
}

// A sleep moves the clock on the game's grid, but never past the trace's next
// line: what the game does next happens where the trace places it.
void JournalPlatform::sleep(int ms) {
    checkRunning();
    // An end of input recorded while a lost sound was awaited ends this sleep before the clock
    // moves.
    endSoundWait();
    // Example: at 1000 ms with the next line at 1020 ms, any deadline past 1020 ms stops the clock
    // there. With no line left, a complete trace caps the sleep at its end; a cut one does not cap
    // it.
    std::int64_t until = sleepDeadline(now_, ms);
    if (const JournalLine* line = peek())
        until = std::min<std::int64_t>(until, line->ms * kNanosPerMilli);
    else if (journal_.complete)
        until = std::min<std::int64_t>(until, journal_.endMs * kNanosPerMilli);
    moveClockTo(until);
}

// ---------------------------------------------------------------- the game's calls

std::unique_ptr<SoundEngine> JournalPlatform::createSoundEngine(std::string_view name) {
    checkRunning();
    const std::string created = trace_lines::Create{std::string(name)}.text();
    const JournalLine* line = peek();
    // A recorded failure gives the game no engine, and no heard engine is created.
    if (line != nullptr && line->entry == trace_lines::CreateFailed{std::string(name)}.text()) {
        take();
        return nullptr;
    }
    if (line == nullptr || line->entry != created) differs(created);
    take();
    std::unique_ptr<SoundEngine> heard = outputs_ != nullptr ? outputs_->createSoundEngine(name) : nullptr;
    return std::make_unique<JournalEngine>(*this, std::string(name), std::move(heard));
}

void JournalPlatform::playSound(const std::string& wavFile, Wait wait) {
    expectOutput(trace_lines::PlaySound{wavFile, wait == Wait::untilEnd}.text());
    // This comes after the play itself is matched, so the end of input that ended its wait is the
    // next line.
    endSoundWait();
    if (outputs_ != nullptr) outputs_->playSound(wavFile, wait);
}

bool JournalPlatform::kbhit() {
    checkRunning();
    const JournalLine* line = peek();
    if (line == nullptr) differs("kbhit (a poll of the keyboard)");
    if (const auto hit = trace_lines::Kbhit::parse(line->entry); hit && emptyKeyPolls_ >= hit->polls) {
        take();
        return true;
    }
    // An end of input with a poll count ends a kbhit loop; one without a count is left for getch
    // or readWord.
    if (const auto ended = trace_lines::EndOfInput::parse(line->entry);
        ended && ended->polls && emptyKeyPolls_ >= *ended->polls) {
        take();
        throw InputClosed();
    }
    ++emptyKeyPolls_;
    countPoll();
    return false;
}

int JournalPlatform::getch() {
    checkRunning();
    const JournalLine* line = peek();
    if (line != nullptr && line->entry == trace_lines::EndOfInput{}.text()) {
        take();
        throw InputClosed();
    }
    return takeInput<trace_lines::Key>("key (a key read)").code;
}

std::optional<std::string> JournalPlatform::readWord() {
    checkRunning();
    const JournalLine* line = peek();
    // Here a bare end of input means no word, returned rather than thrown as getch does.
    if (line != nullptr && line->entry == trace_lines::EndOfInput{}.text()) {
        take();
        return std::nullopt;
    }
    return takeInput<trace_lines::Word>("word (a word read)").word;
}

void JournalPlatform::write(std::string_view text) {
    expectOutput(trace_lines::Out{std::string(text)}.text());
    if (outputs_ != nullptr) outputs_->write(text);
}

std::time_t JournalPlatform::time() {
    return static_cast<std::time_t>(takeInput<trace_lines::Time>("time (the clock read)").seconds);
}

// Only compared: draws come from the trace's rand lines, so the seed goes nowhere.
void JournalPlatform::srand(unsigned seed) { expectOutput(trace_lines::Srand{seed}.text()); }

int JournalPlatform::rand() {
    return takeInput<trace_lines::Rand>("rand (a random draw)").value;
}

}  // namespace platform
