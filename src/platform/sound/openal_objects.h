// One owner per OpenAL handle, and the few things every sound source needs:
// the buffer format for a channel count, and where a source is heard.
#pragma once

#include <AL/al.h>

#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace platform {

// Hands 16-bit PCM of one or two channels to a buffer; false when OpenAL refused it.
bool bufferPcm(ALuint buffer, std::span<const std::int16_t> samples, int channels, int sampleRate);

// OpenAL Soft hands out the same source and buffer numbers again on a device
// opened after a lost one: every number belongs to the device generation it
// was made on, and one of an earlier generation is forgotten, never deleted
// (that would delete a newer owner's object of the same number).
unsigned deviceGeneration();
// A new device has taken the old one's place: every number made so far is stale.
// Called under alMutex(), with the new device's context current.
void beginDeviceGeneration();

// Whether the current context's device still plays: OpenAL Soft marks a
// device whose server or card has gone as disconnected and stops its sources.
// No context counts as lost. Remembers when it last saw the device playing.
bool deviceConnected();
// When deviceConnected last found the device playing, nanoseconds since start.
std::int64_t lastHeardAt();

// What a source is for. The device has a few hundred sources; one-shots
// (effects the game does not track) may not take the last kReservedSources,
// which are kept for tracked sounds, streams and the WAV player.
enum class SourceUse { kept, oneShot };
inline constexpr int kReservedSources = 16;
// The device's sources, from its mono and stereo counts. The browser's OpenAL
// has no limit and gives the largest int for each: the sum stays that largest int.
int sourceCountOf(int mono, int stereo);

// A source name; deleted (and so silenced) with its owner.
class AlSource {
public:
    AlSource() = default;
    // Empty when the device has no source left, or for a one-shot when only
    // the reserve is left.
    static AlSource create(SourceUse use = SourceUse::kept);
    ~AlSource() { reset(); }
    AlSource(AlSource&& other) noexcept : id_(other.id_), generation_(other.generation_) { other.id_ = 0; }
    AlSource& operator=(AlSource&& other) noexcept;
    AlSource(const AlSource&) = delete;
    AlSource& operator=(const AlSource&) = delete;

    explicit operator bool() const { return id_ != 0; }
    ALuint id() const { return id_; }
    // Made on a device that has since been replaced: its number means nothing now.
    bool stale() const { return id_ != 0 && generation_ != deviceGeneration(); }
    ALint state() const;  // AL_INITIAL, AL_PLAYING, AL_PAUSED or AL_STOPPED; AL_STOPPED when stale
    void reset();         // stops it, lets go of its buffers and deletes it; forgets a stale one

private:
    ALuint id_ = 0;
    unsigned generation_ = 0;
};

// A buffer name holding 16-bit PCM.
class AlBuffer {
public:
    AlBuffer() = default;
    static AlBuffer create();
    ~AlBuffer() { reset(); }
    AlBuffer(AlBuffer&& other) noexcept : id_(other.id_), generation_(other.generation_) { other.id_ = 0; }
    AlBuffer& operator=(AlBuffer&& other) noexcept;
    AlBuffer(const AlBuffer&) = delete;
    AlBuffer& operator=(const AlBuffer&) = delete;

    explicit operator bool() const { return id_ != 0; }
    ALuint id() const { return id_; }
    bool stale() const { return id_ != 0 && generation_ != deviceGeneration(); }
    // False when OpenAL refuses the samples, or the buffer's device has been replaced.
    bool fill(std::span<const std::int16_t> samples, int channels, int sampleRate);
    void reset();  // deletes it; forgets a stale one

private:
    ALuint id_ = 0;
    unsigned generation_ = 0;
};

// Where and how loud a source is heard: 2D sounds play unspatialized at the
// listener, 3D sounds at a position in the game's frame; `gain` is the
// player's level for the recording (1: as it was made).
struct Placement {
    bool spatial = false;
    vec3df at{0, 0, 0};
    float gain = 1.0f;
};

// The game's X right, Y up, Z forward in OpenAL's frame, whose listener looks down -Z.
vec3df toOpenAlFrame(vec3df game);

void applyPlacement(ALuint source, const Placement& placement);
void applyGain(ALuint source, float gain);
void moveSource(ALuint source, vec3df gamePosition);

}  // namespace platform
