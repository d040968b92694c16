// A sound engine on the shared OpenAL device: a group of sources of its own,
// so stopping or releasing it silences its sounds and no others.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sound/buffer_cache.h"
#include "platform/sound/music_stream.h"
#include "platform/sound/openal_objects.h"
#include "platform/sound/sound_settings.h"
#include "platform/platform.h"
#include "platform/sound/voice.h"

namespace platform {

// Recordings longer than this are streamed; shorter ones are decoded whole
// (a few milliseconds at most) and cached.
inline constexpr double kStreamAboveSeconds = 4.0;

class OpenAlEngine;

// The engines alive on one sound stack, so that a device that replaces a lost
// one can have every sound go on.
class EngineList {
public:
    void add(OpenAlEngine* engine);
    void remove(OpenAlEngine* engine);
    // Every engine's sounds go on from where they were at `lostAt` (nanoseconds since start).
    void resumeAll(std::int64_t lostAt);

private:
    std::mutex mutex_;
    std::vector<OpenAlEngine*> engines_;
};

class OpenAlEngine final : public SoundEngine {
public:
    // `levels`: the player's level for each kind of recording; joins `list`
    // (when given) for its lifetime.
    OpenAlEngine(BufferCache& cache, MusicStreamer& streamer,
                 double streamAboveSeconds = kStreamAboveSeconds, SoundLevels levels = {},
                 EngineList* list = nullptr);
    ~OpenAlEngine() override;
    OpenAlEngine(const OpenAlEngine&) = delete;
    OpenAlEngine& operator=(const OpenAlEngine&) = delete;

    Sound* play2D(const std::string& file, bool looped, bool startPaused, bool track) override;
    Sound* play3D(const std::string& file, vec3df at, bool looped, bool startPaused,
                  bool track) override;
    void stopAllSounds() override;
    // On a device that replaced a lost one: its sounds go on where they were at
    // `lostAt`; untracked ones that had ended are let go.
    void resume(std::int64_t lostAt);

    // For tests: how many of its sounds are heard now, and the sources they hold.
    std::size_t playingCount();
    std::vector<unsigned> sourceIds();

private:
    Sound* play(const std::string& file, Placement placement, bool looped, bool paused,
                bool track);
    std::shared_ptr<Voice> startVoice(const std::string& file, const Placement& placement,
                                      bool looped, bool paused, bool track);
    AlSource oneShotSource();
    CachedSound decodedSound(const std::string& file, Layout layout, const os::FileStamp& stamp,
                             std::optional<AudioFile>& longFile);
    void reclaimEnded();

    BufferCache& cache_;
    MusicStreamer& streamer_;
    SoundLevels levels_;
    double streamAboveSeconds_;
    EngineList* list_;
    // Handed out to the game: kept until the engine goes, even once finished.
    std::vector<std::shared_ptr<Voice>> tracked_;
    // Not handed out: dropped once they have ended.
    std::vector<std::shared_ptr<Voice>> untracked_;
};

}  // namespace platform
