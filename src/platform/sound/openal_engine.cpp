#include "platform/sound/openal_engine.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/sound/al_calls.h"
#include "platform/sound/sound_kind.h"

namespace platform {
namespace {

// What a cached recording is found under.
struct SoundKey {
    std::string file;
    Layout layout;
    os::FileStamp stamp;
};

// A sound played from a whole decoded buffer, shared with the cache. It
// remembers what it was asked (looped, paused, where) and where it is, so that
// it can go on on a device that replaces a lost one.
class BufferVoice final : public Voice {
public:
    BufferVoice(BufferCache& cache, SoundKey key, CachedSound sound, AlSource source, SourceUse use,
                const Placement& placement, bool looped, bool paused)
        : cache_(cache), key_(std::move(key)), buffer_(std::move(sound.buffer)), source_(std::move(source)),
          use_(use), placement_(placement), looped_(looped),
          timeline_(static_cast<long long>(sound.pcm->frames()), sound.pcm->sampleRate, looped, paused,
                    nanosSinceStart()) {}

    bool start(long long offset = 0) {
        applyPlacement(source_.id(), placement_);
        return alCalls([&] {
                   alSourcei(source_.id(), AL_LOOPING, looped_ ? AL_TRUE : AL_FALSE);
                   alSourcei(source_.id(), AL_BUFFER, static_cast<ALint>(buffer_->id()));
                   // Kept by a source yet to play, and taken up when it starts.
                   if (offset > 0) alSourcei(source_.id(), AL_SAMPLE_OFFSET, static_cast<ALint>(offset));
                   if (!timeline_.paused()) alSourcePlay(source_.id());
               }) == AL_NO_ERROR;
    }

    void setIsPaused(bool paused) override {
        if (!source_) return;
        const ALint state = source_.state();
        if (paused && state == AL_PLAYING) {
            alCalls([&] { alSourcePause(source_.id()); });
            timeline_.pause(nanosSinceStart());
        }
        // Playing a source that already plays would start it over.
        if (!paused && (state == AL_PAUSED || state == AL_INITIAL)) {
            alCalls([&] { alSourcePlay(source_.id()); });
            timeline_.play(nanosSinceStart());
        }
        // A lost device stopped it: what was asked counts when it comes back.
        if (state == AL_STOPPED && !deviceConnected()) {
            if (paused) timeline_.pause(lastHeardAt());
            else timeline_.play(nanosSinceStart());
        }
    }
    void setPosition(vec3df position) override {
        if (!placement_.spatial || !source_) return;
        placement_.at = position;
        moveSource(source_.id(), position);
    }
    bool isFinished() override {
        if (!source_) return true;
        if (source_.state() != AL_STOPPED) return false;
        // Stopped by a lost device: finished only if it had been heard to its end.
        return deviceConnected() || timeline_.endedBy(lastHeardAt());
    }
    void stop() override {
        source_.reset();
        buffer_.reset();
    }
    bool isPlaying() override { return source_ && source_.state() == AL_PLAYING; }
    unsigned sourceId() override { return source_.id(); }

    bool resume(std::int64_t lostAt) override {
        if (!source_ || timeline_.endedBy(lostAt)) {
            stop();
            return false;
        }
        const long long offset = timeline_.offsetAt(lostAt);
        source_.reset();
        buffer_.reset();
        CachedSound sound = cache_.lookup(key_.file, key_.layout, key_.stamp);
        if (sound) source_ = AlSource::create(use_);
        if (!source_) return false;
        buffer_ = std::move(sound.buffer);
        timeline_.restart(offset, nanosSinceStart());
        if (start(offset)) return true;
        stop();
        return false;
    }

private:
    BufferCache& cache_;
    SoundKey key_;
    std::shared_ptr<const AlBuffer> buffer_;
    AlSource source_;  // after the buffer: stops using it before it may go
    SourceUse use_;
    Placement placement_;
    bool looped_;
    Timeline timeline_;
};

}  // namespace

OpenAlEngine::OpenAlEngine(BufferCache& cache, MusicStreamer& streamer,
                           double streamAboveSeconds, SoundLevels levels, EngineList* list)
    : cache_(cache), streamer_(streamer), levels_(levels), streamAboveSeconds_(streamAboveSeconds),
      list_(list) {
    if (list_ != nullptr) list_->add(this);
}

OpenAlEngine::~OpenAlEngine() {
    if (list_ != nullptr) list_->remove(this);
    stopAllSounds();
}

void EngineList::add(OpenAlEngine* engine) {
    std::lock_guard lock(mutex_);
    engines_.push_back(engine);
}

void EngineList::remove(OpenAlEngine* engine) {
    std::lock_guard lock(mutex_);
    std::erase(engines_, engine);
}

void EngineList::resumeAll(std::int64_t lostAt) {
    std::lock_guard lock(mutex_);
    for (OpenAlEngine* engine : engines_) engine->resume(lostAt);
}

Sound* OpenAlEngine::play2D(const std::string& file, bool looped, bool startPaused, bool track) {
    return play(file, Placement{}, looped, startPaused, track);
}

Sound* OpenAlEngine::play3D(const std::string& file, vec3df at, bool looped, bool startPaused,
                            bool track) {
    return play(file, Placement{true, at}, looped, startPaused, track);
}

void OpenAlEngine::stopAllSounds() {
    for (const auto& voice : tracked_) voice->stop();
    for (const auto& voice : untracked_) voice->stop();
    untracked_.clear();
}

std::size_t OpenAlEngine::playingCount() {
    std::size_t count = 0;
    for (const auto& voice : tracked_) count += voice->isPlaying() ? 1 : 0;
    for (const auto& voice : untracked_) count += voice->isPlaying() ? 1 : 0;
    return count;
}

std::vector<unsigned> OpenAlEngine::sourceIds() {
    std::vector<unsigned> ids;
    for (const auto* group : {&tracked_, &untracked_})
        for (const auto& voice : *group)
            if (voice->sourceId() != 0) ids.push_back(voice->sourceId());
    return ids;
}

Sound* OpenAlEngine::play(const std::string& file, Placement placement, bool looped,
                          bool paused, bool track) {
    reclaimEnded();
    placement.gain = levelGain(levels_, file);
    std::shared_ptr<Voice> voice = startVoice(file, placement, looped, paused, track);
    if (!voice) return nullptr;
    if (!track) {
        untracked_.push_back(std::move(voice));
        return nullptr;
    }
    tracked_.push_back(voice);
    return voice.get();
}

std::shared_ptr<Voice> OpenAlEngine::startVoice(const std::string& file,
                                                const Placement& placement, bool looped,
                                                bool paused, bool track) {
    const std::optional<os::FileStamp> stamp = os::stampOf(file);
    if (!stamp) return nullptr;
    const Layout layout = placement.spatial ? Layout::mono : Layout::stereo;
    std::optional<AudioFile> longFile;
    CachedSound sound = decodedSound(file, layout, *stamp, longFile);
    if (longFile) {
        auto stream = StreamVoice::create(std::move(*longFile), placement, looped, paused);
        if (stream) streamer_.add(stream);
        return stream;
    }
    if (!sound) return nullptr;
    const SourceUse use = track ? SourceUse::kept : SourceUse::oneShot;
    AlSource source = track ? AlSource::create() : oneShotSource();
    if (!source) return nullptr;
    auto voice = std::make_shared<BufferVoice>(cache_, SoundKey{file, layout, *stamp}, std::move(sound),
                                               std::move(source), use, placement, looped, paused);
    if (!voice->start()) return nullptr;
    return voice;
}

// The cached buffer of a short recording (decoding it on a miss); a long one
// is left open in `longFile` for streaming instead.
CachedSound OpenAlEngine::decodedSound(const std::string& file, Layout layout, const os::FileStamp& stamp,
                                       std::optional<AudioFile>& longFile) {
    if (CachedSound cached = cache_.lookup(file, layout, stamp)) return cached;
    std::optional<AudioFile> audio = AudioFile::open(file, layout);
    if (!audio) return {};
    if (isStreamed(*audio, streamAboveSeconds_)) {
        longFile = std::move(audio);
        return {};
    }
    std::optional<PcmAudio> pcm = decodeWhole(*audio);
    if (!pcm) return {};
    cache_.storeDecoded(file, layout, stamp, *pcm);
    return cache_.lookup(file, layout, stamp);
}

// A source for an effect the game does not track. When only the reserve is
// left, this engine's oldest one-shot gives its source up: in a burst the
// newest shot matters more than the first.
AlSource OpenAlEngine::oneShotSource() {
    AlSource source = AlSource::create(SourceUse::oneShot);
    if (!source && !untracked_.empty()) {
        untracked_.front()->stop();
        untracked_.erase(untracked_.begin());
        source = AlSource::create(SourceUse::oneShot);
    }
    return source;
}

void OpenAlEngine::resume(std::int64_t lostAt) {
    for (const auto& voice : tracked_) voice->resume(lostAt);
    std::erase_if(untracked_, [&](const auto& voice) { return !voice->resume(lostAt); });
}

// Gives back the sources of sounds that have ended, so a long game never runs
// out of them; tracked handles stay, finished.
void OpenAlEngine::reclaimEnded() {
    for (const auto& voice : tracked_)
        if (voice->sourceId() != 0 && voice->isFinished()) voice->stop();
    std::erase_if(untracked_, [](const auto& voice) { return voice->isFinished(); });
}

}  // namespace platform
