#include "platform/sound/music_stream.h"

#include <algorithm>

#include "platform/sound/al_calls.h"

namespace platform {
namespace {

// The buffers hold a third of a second or more: a pass every 15 ms refills
// them long before they run dry.
constexpr std::int64_t kServicePeriodNanos = 15'000'000;
// While no stream plays, the work rests until one is added (and wakes it).
constexpr std::int64_t kRestNanos = 3'600'000'000'000;

}  // namespace

std::shared_ptr<StreamVoice> StreamVoice::create(AudioFile file, const Placement& placement,
                                                 bool looped, bool paused) {
    AlSource source = AlSource::create();
    if (!source) return nullptr;
    applyPlacement(source.id(), placement);
    // Looping is done here, by reading the file again, so OpenAL must not repeat a buffer.
    alCalls([&] { alSourcei(source.id(), AL_LOOPING, AL_FALSE); });
    auto voice = std::shared_ptr<StreamVoice>(
        new StreamVoice(std::move(file), std::move(source), placement, looped, paused));
    if (!voice->makeBuffers()) return nullptr;
    return voice;
}

StreamVoice::StreamVoice(AudioFile file, AlSource source, const Placement& placement, bool looped, bool paused)
    : file_(std::move(file)), source_(std::move(source)), placement_(placement), looped_(looped),
      paused_(paused) {}

bool StreamVoice::makeBuffers() {
    unqueued_.clear();
    queuedFrom_.clear();
    for (AlBuffer& buffer : buffers_) {
        buffer = AlBuffer::create();
        if (!buffer) return false;
        unqueued_.push_back(buffer.id());
    }
    return true;
}

void StreamVoice::setIsPaused(bool paused) {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    paused_ = paused;
    if (!started_) return;
    const ALint state = source_.state();
    if (paused && state == AL_PLAYING) alCalls([&] { alSourcePause(source_.id()); });
    // A stream that ran dry is restarted by the streamer.
    if (!paused && (state == AL_PAUSED || state == AL_INITIAL)) alCalls([&] { alSourcePlay(source_.id()); });
}

void StreamVoice::setPosition(vec3df position) {
    std::lock_guard lock(mutex_);
    if (ended_ || !placement_.spatial) return;
    placement_.at = position;
    if (!source_.stale()) moveSource(source_.id(), position);
}

bool StreamVoice::isFinished() {
    std::lock_guard lock(mutex_);
    return ended_;
}

void StreamVoice::stop() {
    std::lock_guard lock(mutex_);
    release();
}

bool StreamVoice::isPlaying() {
    std::lock_guard lock(mutex_);
    return !ended_ && source_.state() == AL_PLAYING;
}

unsigned StreamVoice::sourceId() {
    std::lock_guard lock(mutex_);
    return source_.id();
}

int StreamVoice::channels() {
    std::lock_guard lock(mutex_);
    return file_ ? file_->channels() : 0;
}

bool StreamVoice::resume(std::int64_t) {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    const long long from = queuedFrom_.empty() ? readFrame_ : queuedFrom_.front();
    source_.reset();
    source_ = AlSource::create();
    if (!source_ || !file_->seek(from) || !makeBuffers()) {
        release();
        return false;
    }
    readFrame_ = from;
    applyPlacement(source_.id(), placement_);
    alCalls([&] { alSourcei(source_.id(), AL_LOOPING, AL_FALSE); });
    started_ = false;  // the streamer's next pass queues and plays it
    atEnd_ = false;
    return true;
}

bool StreamVoice::service() {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    // Held throughout, so the device cannot be replaced midway: a number
    // found fresh stays fresh until the pass is done.
    std::lock_guard device(alMutex());
    if (source_.stale()) return true;  // its device is gone: it waits to be resumed
    if (!started_) {
        begin();
        return !ended_;
    }
    alCalls([&] {
        ALint processed = 0;
        alGetSourcei(source_.id(), AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source_.id(), 1, &buffer);
            if (buffer != 0) unqueued_.push_back(buffer);
            if (buffer != 0 && !queuedFrom_.empty()) queuedFrom_.pop_front();
        }
    });
    while (!unqueued_.empty() && queueNext(unqueued_.back())) unqueued_.pop_back();

    ALint queued = 0;
    alCalls([&] { alGetSourcei(source_.id(), AL_BUFFERS_QUEUED, &queued); });
    if (source_.state() == AL_STOPPED) {
        if (queued == 0) {
            release();  // every buffer has been heard
            return false;
        }
        if (!paused_) alCalls([&] { alSourcePlay(source_.id()); });  // it ran dry before this pass: go on
    }
    return true;
}

void StreamVoice::begin() {
    started_ = true;
    while (!unqueued_.empty() && queueNext(unqueued_.back())) unqueued_.pop_back();
    if (unqueued_.size() == kBuffers) {
        release();  // nothing could be decoded
        return;
    }
    if (!paused_) alCalls([&] { alSourcePlay(source_.id()); });
}

// Decodes the next stretch into `buffer` and queues it; false at the end.
bool StreamVoice::queueNext(ALuint buffer) {
    if (atEnd_ || !file_) return false;
    pcm_.clear();
    const long long startFrame = readFrame_;
    std::size_t frames = file_->read(pcm_, kFramesPerBuffer);
    readFrame_ += static_cast<long long>(frames);
    // A loop goes on from the start within the same buffer, so there is no gap.
    while (frames < kFramesPerBuffer && looped_) {
        if (!file_->rewind()) break;
        readFrame_ = 0;
        const std::size_t more = file_->read(pcm_, kFramesPerBuffer - frames);
        if (more == 0) break;
        frames += more;
        readFrame_ += static_cast<long long>(more);
    }
    if (frames < kFramesPerBuffer) atEnd_ = true;
    if (frames == 0) return false;
    if (!bufferPcm(buffer, pcm_, file_->channels(), file_->sampleRate())) {
        atEnd_ = true;
        return false;
    }
    if (alCalls([&] { alSourceQueueBuffers(source_.id(), 1, &buffer); }) != AL_NO_ERROR) return false;
    queuedFrom_.push_back(startFrame);
    return true;
}

void StreamVoice::release() {
    ended_ = true;
    source_.reset();
    for (AlBuffer& buffer : buffers_) buffer.reset();
    unqueued_.clear();
    queuedFrom_.clear();
    file_.reset();
}

MusicStreamer::~MusicStreamer() { background_.reset(); }

void MusicStreamer::add(std::shared_ptr<StreamVoice> voice) {
    if (feeding_ == Feeding::onDemand) {
        // It starts at once, at the renderer's current sample.
        if (!voice->service()) return;
        std::lock_guard lock(mutex_);
        voices_.push_back(std::move(voice));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        voices_.push_back(std::move(voice));
    }
    if (!background_)
        background_ = std::make_unique<BackgroundTask>([this] { return backgroundStep(); });
    else
        background_->wake();
}

std::size_t MusicStreamer::activeCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void MusicStreamer::serviceAll() {
    std::unique_lock lock(mutex_);
    servicePass(lock);
}

void MusicStreamer::servicePass(std::unique_lock<std::mutex>& lock) {
    // A lost device reports every buffer as played: refilling would race
    // through the files and lose their places.
    if (!deviceConnected()) return;
    std::vector<std::shared_ptr<StreamVoice>> voices = voices_;
    lock.unlock();
    std::vector<StreamVoice*> ended;
    for (const auto& voice : voices)
        if (!voice->service()) ended.push_back(voice.get());
    voices.clear();  // a voice that ended is freed below, under the lock
    lock.lock();
    std::erase_if(voices_, [&](const auto& voice) {
        return std::find(ended.begin(), ended.end(), voice.get()) != ended.end();
    });
}

std::optional<std::int64_t> MusicStreamer::backgroundStep() {
    std::unique_lock lock(mutex_);
    servicePass(lock);
    return voices_.empty() ? kRestNanos : kServicePeriodNanos;
}

}  // namespace platform
