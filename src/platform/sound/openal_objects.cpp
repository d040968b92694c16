#include "platform/sound/openal_objects.h"

#include "platform/sound/al_ext.h"

#include <atomic>
#include <limits>
#include <mutex>

#include "platform/clock.h"
#include "platform/sound/al_calls.h"

namespace platform {

namespace {

// Sources alive now on the current device.
std::atomic<int> liveSources{0};
std::atomic<unsigned> generation{0};
std::atomic<std::int64_t> heardAt{0};

// How many sources the current context's device gives, mono and stereo together.
int deviceSources() {
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    if (device == nullptr) return 0;
    ALCint mono = 0, stereo = 0;
    alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(device, ALC_STEREO_SOURCES, 1, &stereo);
    return sourceCountOf(mono, stereo);
}

}  // namespace

int sourceCountOf(int mono, int stereo) {
    const long long sum = static_cast<long long>(mono) + stereo;
    return sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(sum);
}

unsigned deviceGeneration() { return generation.load(); }

void beginDeviceGeneration() {
    ++generation;
    liveSources = 0;
}

bool deviceConnected() {
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    if (device == nullptr) return false;
    ALCint connected = ALC_TRUE;
    if (alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE)
        alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    if (connected != ALC_TRUE) return false;
    heardAt = nanosSinceStart();
    return true;
}

std::int64_t lastHeardAt() { return heardAt.load(); }

AlSource AlSource::create(SourceUse use) {
    AlSource source;
    std::lock_guard lock(alMutex());  // the count and the generation as one step
    if (use == SourceUse::oneShot && liveSources >= deviceSources() - kReservedSources) return source;
    if (alCalls([&] { alGenSources(1, &source.id_); }) != AL_NO_ERROR) source.id_ = 0;
    source.generation_ = generation;
    if (source.id_ != 0) ++liveSources;
    return source;
}

AlSource& AlSource::operator=(AlSource&& other) noexcept {
    if (this != &other) {
        reset();
        id_ = other.id_;
        generation_ = other.generation_;
        other.id_ = 0;
    }
    return *this;
}

ALint AlSource::state() const {
    ALint state = AL_STOPPED;
    if (id_ != 0 && !stale() && alCalls([&] { alGetSourcei(id_, AL_SOURCE_STATE, &state); }) != AL_NO_ERROR) state = AL_STOPPED;
    return state;
}

void AlSource::reset() {
    if (id_ == 0) return;
    std::lock_guard lock(alMutex());  // no new generation between the check and the deletion
    if (!stale()) {
        alCalls([&] {
            alSourceStop(id_);
            alSourcei(id_, AL_BUFFER, 0);  // also unqueues a stream's buffers
            alDeleteSources(1, &id_);
        });
        --liveSources;
    }
    id_ = 0;
}

AlBuffer AlBuffer::create() {
    AlBuffer buffer;
    std::lock_guard lock(alMutex());
    if (alCalls([&] { alGenBuffers(1, &buffer.id_); }) != AL_NO_ERROR) buffer.id_ = 0;
    buffer.generation_ = generation;
    return buffer;
}

AlBuffer& AlBuffer::operator=(AlBuffer&& other) noexcept {
    if (this != &other) {
        reset();
        id_ = other.id_;
        generation_ = other.generation_;
        other.id_ = 0;
    }
    return *this;
}

bool bufferPcm(ALuint buffer, std::span<const std::int16_t> samples, int channels, int sampleRate) {
    if ((channels != 1 && channels != 2) || sampleRate <= 0) return false;
    // alBufferData takes its size as an ALsizei.
    if (samples.size_bytes() > static_cast<std::size_t>(std::numeric_limits<ALsizei>::max()))
        return false;
    return alCalls([&] {
               alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                            static_cast<ALsizei>(samples.size_bytes()), sampleRate);
           }) == AL_NO_ERROR;
}

bool AlBuffer::fill(std::span<const std::int16_t> samples, int channels, int sampleRate) {
    std::lock_guard lock(alMutex());  // a stale number may be a newer owner's buffer
    return id_ != 0 && !stale() && bufferPcm(id_, samples, channels, sampleRate);
}

void AlBuffer::reset() {
    if (id_ == 0) return;
    std::lock_guard lock(alMutex());
    if (!stale()) alCalls([&] { alDeleteBuffers(1, &id_); });
    id_ = 0;
}

vec3df toOpenAlFrame(vec3df game) {
    // A negated zero stays a plain zero.
    return {game.X, game.Y, game.Z == 0.0f ? 0.0f : -game.Z};
}

void applyGain(ALuint source, float gain) {
    // A source is held to AL_MAX_GAIN (1 unless raised): a level above 0 dB raises it too.
    alCalls([&] {
        alSourcef(source, AL_MAX_GAIN, gain > 1.0f ? gain : 1.0f);
        alSourcef(source, AL_GAIN, gain);
    });
}

void applyPlacement(ALuint source, const Placement& placement) {
    applyGain(source, placement.gain);
    if (placement.spatial) {
        alCalls([&] { alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE); });
        moveSource(source, placement.at);
        return;
    }
    // At the listener itself, with no distance attenuation; a stereo buffer
    // goes straight to the output channels so music keeps its stereo.
    alCalls([&] {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        static const bool directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
        if (directChannels) alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    });
}

void moveSource(ALuint source, vec3df gamePosition) {
    const vec3df p = toOpenAlFrame(gamePosition);
    alCalls([&] { alSource3f(source, AL_POSITION, p.X, p.Y, p.Z); });
}

}  // namespace platform
