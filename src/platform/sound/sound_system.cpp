#include "platform/sound/sound_system.h"

#include <mutex>

#include "platform/sound/buffer_cache.h"
#include "platform/sound/music_stream.h"
#include "platform/sound/openal_device.h"
#include "platform/sound/openal_engine.h"
#include "platform/sound/preloader.h"
#include "platform/sound/wave_player.h"

namespace platform {

struct SoundSystem::Impl {
    SoundSettings settings;
    std::mutex mutex;
    bool opened = false;
    // Declared in the order they are built; each goes before what it uses.
    std::unique_ptr<OpenAlDevice> device;
    std::unique_ptr<BufferCache> cache;
    std::unique_ptr<Preloader> preloader;
    std::unique_ptr<MusicStreamer> streamer;
    std::unique_ptr<WavePlayer> wavePlayer;

    // The device, opened at the first request; null when there is no output.
    OpenAlDevice* ensureDevice() {
        if (!opened) {
            opened = true;
            device = OpenAlDevice::open(settings);
            if (device) {
                cache = std::make_unique<BufferCache>();
                preloader = std::make_unique<Preloader>(*cache, settings.preloadFolders, kStreamAboveSeconds);
                streamer = std::make_unique<MusicStreamer>();
                wavePlayer = std::make_unique<WavePlayer>(*device, settings.levels);
            }
        }
        return device.get();
    }

    ~Impl() {
        wavePlayer.reset();
        streamer.reset();
        preloader.reset();
        cache.reset();
        device.reset();
    }
};

SoundSystem::SoundSystem(SoundSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = settings;
}

SoundSystem::~SoundSystem() = default;

std::unique_ptr<SoundEngine> SoundSystem::createEngine() {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->ensureDevice()) return nullptr;
    return std::make_unique<OpenAlEngine>(*impl_->cache, *impl_->streamer, kStreamAboveSeconds,
                                          impl_->settings.levels);
}

void SoundSystem::playWave(const std::string& file, Wait wait) {
    std::unique_lock lock(impl_->mutex);
    if (!impl_->ensureDevice()) return;
    lock.unlock();  // the game calls from one thread; only the device needs the lock
    impl_->wavePlayer->play(file, wait);
}

void SoundSystem::awaitPreloaded() {
    std::unique_lock lock(impl_->mutex);
    if (!impl_->ensureDevice()) return;
    lock.unlock();
    impl_->preloader->wait();
}

std::optional<double> SoundSystem::deviceLatencyMs() {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->ensureDevice()) return std::nullopt;
    return impl_->device->latencyMs();
}

}  // namespace platform
