/*
 * Builds the cache, streamer and WAV player for one OpenAL context and hands engines references to
 * them.
 */
#include "platform/sound/sound_stack.h"

namespace platform {

SoundStack::SoundStack(Feeding feeding, const OpenAlDevice* realTime, SoundLevels levels)
    : cache_(std::make_unique<BufferCache>()),
      streamer_(std::make_unique<MusicStreamer>(feeding)),
      wavePlayer_(realTime != nullptr ? std::make_unique<WavePlayer>(*realTime, levels)
                                      : std::make_unique<WavePlayer>(levels)),
      levels_(levels) {}

SoundStack::~SoundStack() {
    wavePlayer_.reset();
    streamer_.reset();
    cache_.reset();
}

// The engine joins engines_ through its pointer, so resume reaches it until it is destroyed.
std::unique_ptr<OpenAlEngine> SoundStack::createEngine(double streamAboveSeconds) {
    return std::make_unique<OpenAlEngine>(*cache_, *streamer_, streamAboveSeconds, levels_, &engines_);
}

void SoundStack::resume(std::int64_t lostAt) {
    wavePlayer_->forget();
    engines_.resumeAll(lostAt);
}

}  // namespace platform
