// One sound an engine plays: from a decoded buffer, or streamed from its file.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

class Voice : public Sound {
public:
    virtual ~Voice() = default;
    // Silences it at once and gives its OpenAL objects back; the handle stays
    // usable and reports finished from then on.
    virtual void stop() = 0;
    // Heard right now: neither paused, nor finished, nor yet to start.
    virtual bool isPlaying() = 0;
    // The OpenAL source it plays on; 0 once it has been given back.
    virtual unsigned sourceId() = 0;
    // A new device has taken the place of one lost at `lostAt` (nanoseconds
    // since start): it goes on from where it was then, looped, paused and
    // placed as it was. False when it had ended by then, or cannot go on.
    virtual bool resume(std::int64_t lostAt) = 0;
};

// Where a sound from a whole buffer is, reckoned on the monotonic clock: a
// lost device forgets its sources' offsets, so the voice keeps its own account.
class Timeline {
public:
    Timeline(long long frames, int sampleRate, bool looped, bool paused, std::int64_t now)
        : frames_(frames), rate_(sampleRate), looped_(looped), paused_(paused), since_(now) {}

    bool paused() const { return paused_; }
    void pause(std::int64_t now) {
        if (paused_) return;
        at_ = frameAt(now);
        paused_ = true;
    }
    void play(std::int64_t now) {
        if (!paused_) return;
        since_ = now;
        paused_ = false;
    }
    // The frame to go on from at `now`: within the recording, wrapped when looped.
    long long offsetAt(std::int64_t now) const {
        const auto frame = static_cast<long long>(frameAt(now));
        if (frames_ <= 0) return 0;
        return looped_ ? frame % frames_ : std::min(frame, frames_);
    }
    bool endedBy(std::int64_t now) const { return !looped_ && frameAt(now) >= double(frames_); }
    // Goes on from `frame` at `now`, paused or not as before.
    void restart(long long frame, std::int64_t now) {
        at_ = double(frame);
        since_ = now;
    }

private:
    double frameAt(std::int64_t now) const {
        if (paused_ || now <= since_) return at_;
        return at_ + double(now - since_) * rate_ / 1e9;
    }

    long long frames_;
    int rate_;
    bool looped_;
    bool paused_;
    double at_ = 0;           // frames played by `since_`
    std::int64_t since_;      // when it last began playing
};

}  // namespace platform
