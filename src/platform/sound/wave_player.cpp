#include "platform/sound/wave_player.h"

#include <cmath>
#include <vector>

#include "platform/clock.h"
#include "platform/sound/al_calls.h"
#include "platform/sound/audio_file.h"
#include "platform/sound/sound_kind.h"

namespace platform {
namespace {

constexpr std::int64_t kPollNanos = 5 * kNanosPerMilli;
// Beyond the sound's own length: if the device stops mixing, waiting ends anyway.
constexpr std::int64_t kWaitSlackNanos = 1'000 * kNanosPerMilli;

// A request that cuts the last one short is set apart from it: the earlier
// sound fades out over 10 ms (a hard stop clicks) and 80 ms of silence
// follow, so "16" then "4" is heard as sixteen, four, not as "14".
constexpr double kFadeSeconds = 0.010;
constexpr double kSeamSilenceSeconds = 0.080;

// What the earlier sound plays from `offset` on, faded to nothing, then the
// silence: stereo, at `rate` (the new sound's rate, which may differ).
std::vector<std::int16_t> seamLead(const PcmAudio& earlier, long offset, int rate) {
    std::vector<std::int16_t> lead;
    const long fadeFrames = std::lround(kFadeSeconds * rate);
    const double step = double(earlier.sampleRate) / rate;
    const long last = long(earlier.frames()) - 1;
    for (long f = 0; f < fadeFrames; ++f) {
        const double at = offset + f * step;
        const long i = long(at);
        if (i >= last) break;  // it ended within the fade
        const double between = at - double(i);
        const double gain = 1.0 - double(f + 1) / double(fadeFrames);
        for (int c = 0; c < 2; ++c) {
            const double sample = earlier.samples[2 * i + c] * (1 - between) +
                                  earlier.samples[2 * (i + 1) + c] * between;
            lead.push_back(static_cast<std::int16_t>(std::lround(sample * gain)));
        }
    }
    lead.resize(lead.size() + 2 * std::size_t(std::lround(kSeamSilenceSeconds * rate)), 0);
    return lead;
}

}  // namespace

void WavePlayer::play(const std::string& file, Wait wait) {
    const double seconds = start(file);
    if (wait == Wait::untilEnd && seconds > 0 && device_ != nullptr) waitUntilHeard(seconds);
}

void WavePlayer::forget() {
    source_.reset();
    buffer_.reset();
    heard_.reset();
}

double WavePlayer::start(const std::string& file) {
    if (source_.stale()) forget();
    if (!source_) {
        source_ = AlSource::create();
        if (!source_) return 0;
        applyPlacement(source_.id(), Placement{});
    }
    std::optional<PcmAudio> pcm = decodeFile(file, Layout::stereo);
    // Where the earlier sound is, if it is still heard, read just before it stops.
    ALint offset = -1;
    alCalls([&] {
        ALint state = AL_STOPPED;
        alGetSourcei(source_.id(), AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) alGetSourcei(source_.id(), AL_SAMPLE_OFFSET, &offset);
        alSourceStop(source_.id());
        alSourcei(source_.id(), AL_BUFFER, 0);
    });
    buffer_.reset();
    const std::optional<PcmAudio> earlier = std::move(heard_);
    heard_.reset();
    if (!pcm) return 0;
    if (earlier && offset >= 0) {
        std::vector<std::int16_t> samples = seamLead(*earlier, offset, pcm->sampleRate);
        samples.insert(samples.end(), pcm->samples.begin(), pcm->samples.end());
        pcm->samples = std::move(samples);
    }
    AlBuffer buffer = AlBuffer::create();
    if (!buffer.fill(pcm->samples, pcm->channels, pcm->sampleRate)) return 0;
    // The seam's faded lead is the earlier sound's, but it is short and quiet:
    // the whole buffer takes the new recording's level.
    applyGain(source_.id(), levelGain(levels_, file));
    alCalls([&] {
        alSourcei(source_.id(), AL_BUFFER, static_cast<ALint>(buffer.id()));
        alSourcePlay(source_.id());
    });
    buffer_ = std::move(buffer);
    heard_ = std::move(pcm);
    return heard_->seconds();
}

bool WavePlayer::isPlaying() const { return source_.state() == AL_PLAYING; }

void WavePlayer::waitUntilHeard(double seconds) const {
    const std::int64_t deadline =
        nanosSinceStart() + static_cast<std::int64_t>(seconds * 1e9) + kWaitSlackNanos;
    // On the clock's own waits, which in the browser also let the page run.
    ClockWaiting clock;
    while (isPlaying() && nanosSinceStart() < deadline) clock.until(nanosSinceStart() + kPollNanos);
    // The mixer is done with it; the last of it is still on its way to the speakers.
    if (const auto latency = device_->latencyMs())
        clock.until(nanosSinceStart() + static_cast<std::int64_t>(*latency * 1e6));
}

}  // namespace platform
