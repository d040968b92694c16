// Readouts in the mix: a readout cut short by the next fades out, and a
// short silence sets the two apart.
#include <gtest/gtest.h>

#include <cmath>

#include "mix.h"
#include "support/game_script.h"

namespace {

using namespace render;
using platform::HrtfMode;

// Points, then lives 300 ms later, while the first is still spoken; only the
// readouts are heard (everything else is played as silence).
TEST(ReadoutsInTheMix, TheEarlierFadesOutAndSilenceComesBeforeTheNext) {
    constexpr long long kFirst = 9000, kSecond = kFirst + 300;
    RenderedRun run(hrtf(HrtfMode::off));
    ASSERT_TRUE(run.opened()) << run.error();
    run.muted = [](const std::string& file) { return file != "szamok.wav"; };
    scripted::startGame(run.machine);
    run.machine.randValues({5, 199});
    run.machine.pressAt(kFirst, {scripted::key('m')});
    run.machine.pressAt(kSecond, {scripted::key('e')});
    run.machine.pressAt(kSecond + 2000, {scripted::kEsc});
    const Mix mix = run.run();

    // The first readout is still heard when the second is asked for.
    EXPECT_GT(mix.rmsDb(kSecond - 20, kSecond), -40);
    // Fading: the first half of the 10 ms is louder than the second, and
    // nothing is left after it.
    EXPECT_GT(mix.rmsDb(kSecond, kSecond + 5), mix.rmsDb(kSecond + 5, kSecond + 10));
    EXPECT_LT(mix.peakDb(kSecond + 12, kSecond + 88), -80) << "silence between the two";
    // No click: no step between two samples at the seam is larger than the
    // largest the speech itself takes just before it.
    auto largestStep = [&](double fromMs, double toMs) {
        double largest = 0;
        for (long f = mix.frameAt(fromMs) + 1; f < mix.frameAt(toMs); ++f)
            for (int c = 0; c < 2; ++c) largest = std::max(largest, double(std::fabs(mix.at(f, c) - mix.at(f - 1, c))));
        return largest;
    };
    EXPECT_LE(largestStep(kSecond, kSecond + 89), largestStep(kSecond - 50, kSecond));
    // Then the second readout.
    EXPECT_GT(mix.rmsDb(kSecond + 90, kSecond + 250), -40);
}

}  // namespace
