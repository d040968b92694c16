// Long recordings (the music) are never decoded whole on the game's thread:
// background work (platform/background.h) decodes them a little ahead into
// a few queued buffers.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/background.h"
#include "platform/sound/audio_file.h"
#include "platform/sound/openal_objects.h"
#include "platform/sound/voice.h"

namespace platform {

// A sound fed from its file while it plays. The game's thread and the
// streamer's both use it, so every member is guarded by its mutex.
class StreamVoice final : public Voice {
public:
    // Null when the device has no source left. It starts on the streamer's
    // next pass (at once when it is added), unless paused.
    static std::shared_ptr<StreamVoice> create(AudioFile file, const Placement& placement,
                                               bool looped, bool paused);

    void setIsPaused(bool paused) override;
    void setPosition(vec3df position) override;
    bool isFinished() override;
    void stop() override;
    bool isPlaying() override;
    unsigned sourceId() override;
    // Reads on from the start of the oldest buffer still queued when the
    // device went: a little is heard twice rather than missed.
    bool resume(std::int64_t lostAt) override;

    // What it queues: 1 or 2 channels; 0 once it has ended.
    int channels();

    // The streamer's side: refills what has been played; false once it has ended.
    bool service();

private:
#ifdef __EMSCRIPTEN__
    // The browser's OpenAL plays each queued buffer as a node of its own and
    // stops a source that runs dry, and the streams are fed only inside the
    // game's waits: more and longer buffers, about 3 s ahead.
    static constexpr std::size_t kBuffers = 8;
    static constexpr std::size_t kFramesPerBuffer = 16384;  // about 370 ms each
#else
    static constexpr std::size_t kBuffers = 4;
    static constexpr std::size_t kFramesPerBuffer = 4096;  // about 90 ms each
#endif

    StreamVoice(AudioFile file, AlSource source, const Placement& placement, bool looped, bool paused);
    bool makeBuffers();
    void begin();
    bool queueNext(ALuint buffer);
    void release();

    std::mutex mutex_;
    std::optional<AudioFile> file_;
    std::array<AlBuffer, kBuffers> buffers_;
    AlSource source_;  // after the buffers: let go of them before they are deleted
    std::vector<ALuint> unqueued_;
    std::deque<long long> queuedFrom_;  // the file frame each queued buffer starts at, oldest first
    long long readFrame_ = 0;           // the file frame the next read starts at
    std::vector<std::int16_t> pcm_;
    Placement placement_;
    bool looped_;
    bool paused_;
    bool started_ = false;
    bool atEnd_ = false;
    bool ended_ = false;
};

// Who keeps the streams fed: background work on the real device, or the
// renderer between the stretches it mixes, so that a rendered mix depends on
// the virtual clock alone.
enum class Feeding { background, onDemand };

// Keeps every stream fed. In the background, its work starts with the first
// stream and rests while there is none.
class MusicStreamer {
public:
    explicit MusicStreamer(Feeding feeding = Feeding::background) : feeding_(feeding) {}
    ~MusicStreamer();
    MusicStreamer(const MusicStreamer&) = delete;
    MusicStreamer& operator=(const MusicStreamer&) = delete;

    void add(std::shared_ptr<StreamVoice> voice);
    std::size_t activeCount() const;
    // On demand: refills every stream now and forgets those that have ended.
    void serviceAll();

private:
    // Services each voice and drops the ended ones; called with the lock held,
    // which it lets go of while the voices are serviced.
    void servicePass(std::unique_lock<std::mutex>& lock);
    // One step of the background work: a pass, then when the next is due.
    std::optional<std::int64_t> backgroundStep();

    Feeding feeding_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<StreamVoice>> voices_;
    std::unique_ptr<BackgroundTask> background_;  // last: its steps use everything above
};

}  // namespace platform
