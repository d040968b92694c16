#include "platform/trace.h"

#include <charconv>
#include <utility>
#include <vector>

#include "platform/notes.h"

namespace platform {
namespace {

std::string formatCoordinate(float value) {
    if (value == 0.0f) return "0";  // also a negative zero
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest round trip
    return std::string(buffer, result.ptr);
}

std::string flag(bool value) { return value ? "1" : "0"; }


// A tracked sound seen through the trace: each change is logged under its id.
class TracedSound final : public Sound {
public:
    TracedSound(Sound& inner, int id, TracePlatform& trace) : inner_(inner), id_(id), trace_(trace) {}

    void setIsPaused(bool paused) override {
        inner_.setIsPaused(paused);
        trace_.log("setIsPaused #" + std::to_string(id_) + " " + flag(paused));
    }
    void setPosition(vec3df position) override {
        inner_.setPosition(position);
        trace_.log("setPosition #" + std::to_string(id_) + " " + formatPosition(position));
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
        trace_.log("drop " + name_);
        inner_.reset();  // the inner engine goes after its line, as the trace reads
    }

    Sound* play2D(const std::string& file, bool looped, bool startPaused, bool track) override {
        TracedSound* handle = wrap(inner_->play2D(file, looped, startPaused, track));
        trace_.log(play2DEntry(name_, file, looped, track) + handleSuffix(handle));
        return handle;
    }

    Sound* play3D(const std::string& file, vec3df at, bool looped, bool startPaused, bool track) override {
        TracedSound* handle = wrap(inner_->play3D(file, at, looped, startPaused, track));
        trace_.log(play3DEntry(name_, file, at, looped, startPaused, track) + handleSuffix(handle));
        return handle;
    }

    void stopAllSounds() override {
        inner_->stopAllSounds();
        trace_.log("stopAllSounds " + name_);
    }

private:
    TracedSound* wrap(Sound* inner) {
        if (inner == nullptr) return nullptr;
        return sounds_.emplace_back(std::make_unique<TracedSound>(*inner, trace_.nextSoundId(), trace_)).get();
    }

    // The id is written only when a handle was handed out.
    static std::string handleSuffix(const TracedSound* handle) {
        return handle == nullptr ? "" : " #" + std::to_string(handle->id());
    }

    std::unique_ptr<SoundEngine> inner_;
    std::string name_;
    TracePlatform& trace_;
    // The wrappers live as long as the engine, as the inner handles do.
    std::vector<std::unique_ptr<TracedSound>> sounds_;
};

}  // namespace

std::string formatPosition(vec3df position) {
    return formatCoordinate(position.X) + "," + formatCoordinate(position.Y) + "," + formatCoordinate(position.Z);
}

std::string play2DEntry(std::string_view engine, const std::string& file, bool looped, bool track) {
    return "play2D " + std::string(engine) + " " + file + " looped=" + flag(looped) + " tracked=" + flag(track);
}

std::string play3DEntry(std::string_view engine, const std::string& file, vec3df at, bool looped, bool startPaused,
                        bool track) {
    return "play3D " + std::string(engine) + " " + file + " " + formatPosition(at) + " looped=" + flag(looped) +
           " paused=" + flag(startPaused) + " tracked=" + flag(track);
}

std::optional<std::string> unescapeLine(std::string_view line) {
    std::string text;
    text.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            text += line[i];
            continue;
        }
        if (++i == line.size()) return std::nullopt;
        if (line[i] == 'n')
            text += '\n';
        else if (line[i] == '\\')
            text += '\\';
        else
            return std::nullopt;
    }
    return text;
}

std::string escapeLine(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            escaped += "\\n";
        else if (c == '\\')
            escaped += "\\\\";
        else
            escaped += c;
    }
    return escaped;
}

TracePlatform::TracePlatform(Platform& inner, std::ostream& out, Millis now)
    : inner_(inner), out_(out), now_(std::move(now)) {
    log(std::string(kTraceFormat) + " " + std::to_string(kTraceVersion));
    setNoteSink([this](std::string_view text) { writeLine("decoder " + escapeLine(text)); });
}

TracePlatform::~TracePlatform() {
    setNoteSink({});
    recordEnd();
}

void TracePlatform::recordEnd() {
    if (ended_) return;
    ended_ = true;
    log("end");
}

void TracePlatform::recordSoundLost() { log("sound-lost"); }

void TracePlatform::recordSoundBack() { log("sound-back"); }

void TracePlatform::recordArgumentCount(int argc) { log("argc " + std::to_string(argc)); }

void TracePlatform::recordLanguage(std::string_view name) { log("lang " + std::string(name)); }

void TracePlatform::writeLine(std::string_view text) {
    std::lock_guard lock(mutex_);
    out_ << now_() << ' ' << text << '\n';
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
    log("finished #" + std::to_string(id) + " " + std::to_string(unfinishedPolls_));
}

std::unique_ptr<SoundEngine> TracePlatform::createSoundEngine(std::string_view name) {
    std::unique_ptr<SoundEngine> engine = inner_.createSoundEngine(name);
    std::string engineName(name);
    if (!engine) {
        log("create-failed " + engineName);
        return nullptr;
    }
    log("create " + engineName);
    return std::make_unique<TracedEngine>(std::move(engine), std::move(engineName), *this);
}

void TracePlatform::playSound(const std::string& wavFile, Wait wait) {
    // Logged at the request: a waiting play returns only when it has been heard.
    log("PlaySound " + wavFile + (wait == Wait::untilEnd ? " sync" : " async"));
    inner_.playSound(wavFile, wait);
}

bool TracePlatform::kbhit() {
    bool hit = false;
    try {
        hit = inner_.kbhit();
    } catch (const InputClosed&) {
        // A poll may find the input ended: "end-of-input <polls>", as a key's line.
        log("end-of-input " + std::to_string(emptyKeyPolls_));
        throw;
    }
    if (!hit) {
        ++emptyKeyPolls_;
        return false;
    }
    log("kbhit " + std::to_string(emptyKeyPolls_));
    return true;
}

int TracePlatform::getch() {
    int code = 0;
    try {
        code = inner_.getch();
    } catch (const InputClosed&) {
        log("end-of-input");
        throw;
    }
    log("key " + std::to_string(code));
    return code;
}

std::optional<std::string> TracePlatform::readWord() {
    std::optional<std::string> word = inner_.readWord();
    log(word ? "word " + escapeLine(*word) : std::string("end-of-input"));
    return word;
}

void TracePlatform::write(std::string_view text) {
    inner_.write(text);
    log("out " + escapeLine(text));
}

void TracePlatform::sleep(int ms) { inner_.sleep(ms); }

std::time_t TracePlatform::time() {
    const std::time_t seconds = inner_.time();
    log("time " + std::to_string(seconds));
    return seconds;
}

void TracePlatform::srand(unsigned seed) {
    inner_.srand(seed);
    log("srand " + std::to_string(seed));
}

int TracePlatform::rand() {
    const int value = inner_.rand();
    log("rand " + std::to_string(value));
    return value;
}

}  // namespace platform
