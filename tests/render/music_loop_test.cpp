// Looped music goes on from its end to its start without a gap, an overlap or
// a click: each piece rendered across the seam where the music stream reads
// its file again, and compared there with the file's end and then its start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "mix.h"
#include "platform/sound/audio_file.h"

namespace {

using namespace render;

constexpr double kWindowMs = 5;
constexpr long kAroundSeamMs = 40;

// The mix at `ms` (its own time), read between its samples.
double heardAt(const Mix& mix, double ms, int channel) {
    const double at = ms * mix.rate / 1000.0;
    const long f = long(at);
    return mix.at(f, channel) + (mix.at(f + 1, channel) - mix.at(f, channel)) * (at - double(f));
}

// How much later the mix plays the file than the file's own time, from
// `passStartMs` on (the loop's pass): where the two, the mix read between its
// samples at the file's rate, agree best over 40 ms of the music from `atMs`.
// It is the limiter's look-ahead and the resampler's delay, and it grows by
// about 0.04 ms a second: OpenAL Soft steps through a 44.1 kHz file with a
// 12-bit fraction, a shade slow.
double delayMs(const Mix& mix, const platform::PcmAudio& file, double atMs, double passStartMs = 0) {
    const long from = std::lround(atMs * file.sampleRate / 1000.0);
    const long count = std::lround(40.0 * file.sampleRate / 1000.0);
    double bestMs = 0, best = -1e300;
    for (double delay = 0; delay <= 5.0; delay += 1000.0 / mix.rate / 16) {
        double agreement = 0;
        for (long i = from; i < from + count; ++i) {
            const double heard = heardAt(mix, passStartMs + double(i) * 1000.0 / file.sampleRate + delay, 0);
            agreement += heard * file.samples[std::size_t(2 * i)];
        }
        if (agreement > best) {
            best = agreement;
            bestMs = delay;
        }
    }
    return bestMs;
}

class MusicLoop : public ::testing::TestWithParam<const char*> {};

TEST_P(MusicLoop, GoesOnFromItsEndToItsStartWithoutAGapOrAClick) {
    const std::string music = GetParam();
    const std::optional<platform::PcmAudio> file = platform::decodeFile(music, platform::Layout::stereo);
    ASSERT_TRUE(file.has_value()) << music;
    const double seamMs = file->seconds() * 1000;

    test_support::ScratchFolder dir;
    std::string error;
    auto renderer = platform::MixRenderer::open((dir / "loop.wav").string(), hrtf(platform::HrtfMode::off), &error);
    ASSERT_TRUE(renderer) << error;
    {
        auto engine = renderer->createEngine();
        engine->play2D(music, true, false, false);
        renderer->renderUntil(static_cast<std::int64_t>((seamMs + 1000) * 1'000'000));
    }
    renderer.reset();
    const Mix mix = readMix((dir / "loop.wav").string());
    ASSERT_GT(mix.frames(), mix.frameAt(seamMs + kAroundSeamMs));

    // The second pass starts where the first ended: no sample lost or added.
    const double delay = delayMs(mix, *file, seamMs - 100);
    const double delayAfter = delayMs(mix, *file, 60, seamMs);
    EXPECT_NEAR(delayAfter, delay, 0.1) << music << ": a gap (or an overlap) at the seam";

    // Over 5 ms windows from 40 ms before the seam to 40 ms after it, the mix
    // less the file's end followed by its start stays far below the file's
    // level there (about -25 dB at worst, the reading between samples).
    const int rate = file->sampleRate;
    const long fileFrames = long(file->frames());
    const long around = kAroundSeamMs * rate / 1000;
    const long window = std::lround(kWindowMs * rate / 1000.0);
    for (long from = -around; from + window <= around; from += window) {
        double residual = 1e-20, level = 1e-20;
        for (long i = from; i < from + window; ++i) {
            const long frame = i < 0 ? fileFrames + i : i;  // the end, then the start again
            for (int c = 0; c < 2; ++c) {
                const double expected = file->samples[std::size_t(2 * frame + c)] / 32768.0;
                const double heard = heardAt(mix, seamMs + double(i) * 1000.0 / rate + delay, c);
                residual += (heard - expected) * (heard - expected);
                level += expected * expected;
            }
        }
        EXPECT_LT(10 * std::log10(residual / level), -15)
            << music << ": " << double(from) * 1000.0 / rate << " ms from the seam";
    }
}

INSTANTIATE_TEST_SUITE_P(LoopedMusic, MusicLoop,
                         ::testing::Values("hangok/zene/menuzene.mp3", "hangok/zene/jatekzene.mp3",
                                           "hangok/zene/jatekzene2.mp3", "hangok/zene/jatekzene3.mp3"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = std::filesystem::path(info.param).stem().string();
                             return name;
                         });

}  // namespace
