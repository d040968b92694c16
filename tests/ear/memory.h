// The ear player's memory: what a player who has learnt the game remembers of
// its recordings (read from hangok/ as a person would have heard them), and
// how a stretch of the mix is recognised as one of them.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ear/spectrum.h"

namespace ear {

constexpr int kMixRate = 48000;
constexpr int kBlockFrames = kMixRate / 50;  // 20 ms: the player's grain of time
constexpr double kBlockMs = 20.0;

// A recording remembered as its shape in bands, block by block from its
// start, once for each of a few starting phases (a sound in the mix seldom
// starts on a block's edge).
struct Remembered {
    static constexpr int kPhases = 4;
    std::vector<std::vector<Bands>> phases;  // [phase][block]
    double lengthMs = 0;
    int blocks() const { return phases.empty() ? 0 : int(phases[0].size()); }
};

// How well the start of a remembered sound fits the mix from block `onset`
// on, over its first `blocks` blocks: the correlation of their shapes in dB
// (-1..1) after taking away what sounded just before, and the level of the
// new sound relative to the recording's own, in dB.
struct Likeness {
    double shape = -1;
    double levelDb = -200;
};

class Memory {
public:
    // Learns the recordings the player knows from `folder` (hangok/). Missing
    // or unreadable ones stay unknown.
    explicit Memory(const std::string& folder);

    const Remembered* recording(const std::string& name) const;
    // A recording's `count` strongest tones, at least 100 Hz apart (the
    // radar's ping and its octave, the call's chord, the crystal's ring).
    std::vector<double> chordOf(const std::string& name, int count) const;

private:
    std::map<std::string, Remembered> recordings_;
    std::map<std::string, std::vector<float>> averageSpectra_;  // power per Hz-grid of 10 Hz
};

Likeness likeness(const Remembered& sound, const std::vector<Bands>& mix, std::size_t onset, int blocks);

// How well the loudness of speech (its band, block by block) in a stretch of
// a recording, from its block `from` on, follows the mix's from `at` on: the
// rhythm of words, which the music beneath them does not have. -1..1. For a
// long message whose start other sounds may cover.
constexpr std::pair<int, int> kSpeechBands{8, 18};  // about 550 Hz to 6 kHz
double rhythmLikeness(const Remembered& sound, int from, const std::vector<Bands>& mix, std::size_t at, int blocks);

}  // namespace ear
