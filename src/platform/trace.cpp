#include "platform/trace.h"

#include <utility>
#include <vector>

#include "platform/notes.h"

namespace platform {
namespace {

namespace line = trace_lines;

// A tracked sound seen through the trace: each change is logged under its id.
class TracedSound final : public Sound {
public:
    TracedSound(Sound& inner, int id, TracePlatform& trace) : inner_(inner), id_(id), trace_(trace) {}

    void setIsPaused(bool paused) override {
        inner_.setIsPaused(paused);
        trace_.log(line::SetIsPaused{id_, paused}.text());
    }
    void setPosition(vec3df position) override {
        inner_.setPosition(position);
        trace_.log(line::SetPosition{id_, position}.text());
    }
    bool isFinished() override {
        const bool finished = inner_.isFinished();
        trace_.logFinishedPoll(id_, finished);
        return finished;
    }
    int id() const { return id_; }

private:
    Sound& inner_;
    int id_;
    TracePlatform& trace_;
};

class TracedEngine final : public SoundEngine {
public:
    TracedEngine(std::unique_ptr<SoundEngine> inner, std::string name, TracePlatform& trace)
        : inner_(std::move(inner)), name_(std::move(name)), trace_(trace) {}

    ~TracedEngine() override {
        trace_.log(line::Drop{name_}.text());
        inner_.reset();  // the inner engine goes after its line, as the trace reads
    }

    Sound* play2D(const std::string& file, bool looped, bool startPaused, bool track) override {
        TracedSound* handle = wrap(inner_->play2D(file, looped, startPaused, track));
        trace_.log(line::Play2D{name_, file, looped, track, handleOf(handle)}.text());
        return handle;
    }

    Sound* play3D(const std::string& file, vec3df at, bool looped, bool startPaused, bool track) override {
        TracedSound* handle = wrap(inner_->play3D(file, at, looped, startPaused, track));
        trace_.log(line::Play3D{name_, file, at, looped, startPaused, track, handleOf(handle)}.text());
        return handle;
    }

    void stopAllSounds() override {
        inner_->stopAllSounds();
        trace_.log(line::StopAllSounds{name_}.text());
    }

private:
    TracedSound* wrap(Sound* inner) {
        if (inner == nullptr) return nullptr;
        return sounds_.emplace_back(std::make_unique<TracedSound>(*inner, trace_.nextSoundId(), trace_)).get();
    }

    // The id is written only when a handle was handed out.
    static int handleOf(const TracedSound* handle) { return handle == nullptr ? 0 : handle->id(); }

    std::unique_ptr<SoundEngine> inner_;
    std::string name_;
    TracePlatform& trace_;
    // The wrappers live as long as the engine, as the inner handles do.
    std::vector<std::unique_ptr<TracedSound>> sounds_;
};

}  // namespace

TracePlatform::TracePlatform(Platform& inner, std::ostream& out, Millis now)
    : inner_(inner), out_(out), now_(std::move(now)) {
    log(line::Header{}.text());
    setNoteSink([this](std::string_view text) { writeLine(line::Decoder{std::string(text)}.text()); });
}

TracePlatform::~TracePlatform() {
    setNoteSink({});
    recordEnd();
}

void TracePlatform::recordEnd() {
    if (ended_) return;
    ended_ = true;
    log(line::End{}.text());
}

void TracePlatform::recordSoundLost() { log(line::SoundLost{}.text()); }

void TracePlatform::recordSoundBack() { log(line::SoundBack{}.text()); }

void TracePlatform::recordArgumentCount(int argc) { log(line::Argc{argc}.text()); }

void TracePlatform::recordLanguage(std::string_view name) { log(line::Lang{std::string(name)}.text()); }

void TracePlatform::writeLine(std::string_view text) {
    std::lock_guard lock(mutex_);
    out_ << line::stamped(now_(), text) << '\n';
    out_.flush();
}

// Only the game's own lines restart the poll counts; the decoders' notes come
// from other threads at any moment and a replay passes over them.
void TracePlatform::log(std::string_view text) {
    writeLine(text);
    emptyKeyPolls_ = 0;
    unfinishedPolls_ = 0;
}

void TracePlatform::logFinishedPoll(int id, bool finished) {
    if (!finished) {
        ++unfinishedPolls_;
        return;
    }
    log(line::Finished{id, unfinishedPolls_}.text());
}

std::unique_ptr<SoundEngine> TracePlatform::createSoundEngine(std::string_view name) {
    std::unique_ptr<SoundEngine> engine = inner_.createSoundEngine(name);
    std::string engineName(name);
    if (!engine) {
        log(line::CreateFailed{engineName}.text());
        return nullptr;
    }
    log(line::Create{engineName}.text());
    return std::make_unique<TracedEngine>(std::move(engine), std::move(engineName), *this);
}

void TracePlatform::playSound(const std::string& wavFile, Wait wait) {
    // Logged at the request: a waiting play returns only when it has been heard.
    log(line::PlaySound{wavFile, wait == Wait::untilEnd}.text());
    try {
        inner_.playSound(wavFile, wait);
    } catch (const InputClosed&) {
        log(line::EndOfInput{}.text());  // it ended the wait for a lost sound
        throw;
    }
}

bool TracePlatform::kbhit() {
    bool hit = false;
    try {
        hit = inner_.kbhit();
    } catch (const InputClosed&) {
        // A poll may find the input ended: "end-of-input <polls>", as a key's line.
        log(line::EndOfInput{emptyKeyPolls_}.text());
        throw;
    }
    if (!hit) {
        ++emptyKeyPolls_;
        return false;
    }
    log(line::Kbhit{emptyKeyPolls_}.text());
    return true;
}

int TracePlatform::getch() {
    int code = 0;
    try {
        code = inner_.getch();
    } catch (const InputClosed&) {
        log(line::EndOfInput{}.text());
        throw;
    }
    log(line::Key{code}.text());
    return code;
}

std::optional<std::string> TracePlatform::readWord() {
    std::optional<std::string> word = inner_.readWord();
    log(word ? line::Word{*word}.text() : line::EndOfInput{}.text());
    return word;
}

void TracePlatform::write(std::string_view text) {
    inner_.write(text);
    log(line::Out{std::string(text)}.text());
}

void TracePlatform::sleep(int ms) {
    try {
        inner_.sleep(ms);
    } catch (const InputClosed&) {
        log(line::EndOfInput{}.text());  // it ended the wait for a lost sound
        throw;
    }
}

std::time_t TracePlatform::time() {
    const std::time_t seconds = inner_.time();
    log(line::Time{static_cast<long long>(seconds)}.text());
    return seconds;
}

void TracePlatform::srand(unsigned seed) {
    inner_.srand(seed);
    log(line::Srand{seed}.text());
}

int TracePlatform::rand() {
    const int value = inner_.rand();
    log(line::Rand{value}.text());
    return value;
}

}  // namespace platform
