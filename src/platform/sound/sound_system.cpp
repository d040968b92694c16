#include "platform/sound/sound_system.h"

#include <atomic>
#include <mutex>

#include "platform/clock.h"
#include "platform/sound/openal_device.h"
#include "platform/sound/openal_objects.h"
#include "platform/sound/preloader.h"
#include "platform/sound/sound_stack.h"

namespace platform {

namespace {

// A device that failed to open is tried again at a later request, not at every one.
constexpr std::int64_t kRetryOpenNanos = 1'000'000'000;

}  // namespace

struct SoundSystem::Impl {
    SoundSettings settings;
    std::mutex mutex;
    std::optional<std::int64_t> lastTry;
    // Declared in the order they are built; each goes before what it uses.
    std::unique_ptr<OpenAlDevice> device;
    std::unique_ptr<SoundStack> stack;
    std::unique_ptr<Preloader> preloader;
    std::atomic<OpenAlDevice*> opened{nullptr};  // the device, once open: asked without the lock

    // The device, opened at the first request (and tried again a second
    // after a failure); null when there is no output.
    OpenAlDevice* ensureDevice() {
        if (device) return device.get();
        const std::int64_t now = nanosSinceStart();
        if (lastTry && now - *lastTry < kRetryOpenNanos) return nullptr;
        lastTry = now;
        // Opened before the preloader and the music thread exist: opening
        // the first time sets the environment (a temporary ALSOFT_CONF).
        device = OpenAlDevice::open(settings);
        if (!device) return nullptr;
        stack = std::make_unique<SoundStack>(Feeding::background, device.get(), settings.levels);
        preloader = std::make_unique<Preloader>(stack->cache(), settings.preloadFolders, kStreamAboveSeconds);
        deviceConnected();  // the device plays from now
        opened = device.get();
        return device.get();
    }

    ~Impl() {
        preloader.reset();
        stack.reset();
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
    return impl_->stack->createEngine();
}

void SoundSystem::playWave(const std::string& file, Wait wait) {
    std::unique_lock lock(impl_->mutex);
    if (!impl_->ensureDevice()) return;
    lock.unlock();  // the game calls from one thread; only the device needs the lock
    impl_->stack->wavePlayer().play(file, wait);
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

bool SoundSystem::lost() {
    OpenAlDevice* device = impl_->opened;
    // deviceConnected also notes when the device was last heard.
    return device != nullptr && !deviceConnected();
}

std::int64_t SoundSystem::lastHeardAt() const { return platform::lastHeardAt(); }

bool SoundSystem::reopen() {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->device) return false;
    if (!impl_->device->reopen()) return false;
    const std::int64_t lostAt = platform::lastHeardAt();
    impl_->stack->resume(lostAt);
    deviceConnected();
    return true;
}

}  // namespace platform
