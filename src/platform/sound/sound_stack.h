// What plays on an OpenAL context, whichever device it is: the buffer cache,
// the music streams, the WAV player and the engines. The live game and the mix
// renderer build the same stack, taken down in the same order.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "platform/sound/buffer_cache.h"
#include "platform/sound/music_stream.h"
#include "platform/sound/openal_engine.h"
#include "platform/sound/wave_player.h"

namespace platform {

class SoundStack {
public:
    // `realTime`: the device whose speakers the WAV player waits for; null
    // when the caller's clock does the waiting (the renderer).
    // `levels`: the player's level for each kind of recording.
    SoundStack(Feeding feeding, const OpenAlDevice* realTime, SoundLevels levels = {});
    // The WAV player, then the streams, then the cache: each goes before what it uses.
    ~SoundStack();
    SoundStack(const SoundStack&) = delete;
    SoundStack& operator=(const SoundStack&) = delete;

    // Engines must be destroyed before the stack.
    std::unique_ptr<OpenAlEngine> createEngine(double streamAboveSeconds = kStreamAboveSeconds);
    BufferCache& cache() { return *cache_; }
    MusicStreamer& streamer() { return *streamer_; }
    WavePlayer& wavePlayer() { return *wavePlayer_; }

    // A new device has taken the place of one lost at `lostAt` (nanoseconds
    // since start): looped sounds, streams and tracked sounds go on from where
    // they were; what the WAV player was saying is let go.
    void resume(std::int64_t lostAt);

private:
    std::unique_ptr<BufferCache> cache_;
    std::unique_ptr<MusicStreamer> streamer_;
    std::unique_ptr<WavePlayer> wavePlayer_;
    SoundLevels levels_;
    EngineList engines_;
};

}  // namespace platform
