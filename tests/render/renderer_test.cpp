// The renderer itself: it opens or says why not, mixes what the game plays on
// the virtual clock, the same samples on every run, and leaves the game's
// run as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mix.h"
#include "support/scripted_platform.h"

namespace {

using namespace render;
using platform::HrtfMode;

constexpr const char* kMenuMusic = "hangok/zene/menuzene.mp3";

constexpr long long kMenuKeyAt = 6000;

// The main menu after a restart: its title, then the music and the first
// item; a key at kMenuKeyAt speaks the next item, then the input ends.
Mix renderMenu(RenderedRun& run, long long tailMs = 1000) {
    EXPECT_TRUE(run.opened()) << run.error();
    if (!run.opened()) return {};
    run.machine.pressAt(kMenuKeyAt, {scripted::kDown});
    return run.run(game::kRestartMarker, tailMs);
}

Mix renderMenu(HrtfMode mode) {
    RenderedRun run(hrtf(mode));
    return renderMenu(run);
}

TEST(MixRenderer, RendersTheMenuAtTheVirtualClock) {
    RenderedRun run(hrtf(HrtfMode::off));
    const Mix mix = renderMenu(run, 3000);
    const scripted::TraceLog log = run.machine.log();
    ASSERT_EQ(mix.rate, 48000);
    ASSERT_EQ(mix.channels, 2);
    // The whole run and the tail, to the frame; the engines go with the
    // input's end, and the tail is silent.
    EXPECT_EQ(mix.frames(), (run.machine.now() + 3000) * 48);
    EXPECT_LT(mix.rmsDb(run.machine.now() + 100, run.machine.now() + 3000), -90);
    const long long music = log.timeOf(std::string("play2D zenemotor ") + kMenuMusic);
    ASSERT_GE(music, 0) << log;
    // The menu's title is heard from the start; the music after its start goes on.
    EXPECT_GT(mix.rmsDb(0, 500), -40);
    ASSERT_LT(music + 2500, kMenuKeyAt);
    EXPECT_GT(mix.rmsDb(music + 1500, music + 2500), -45);
}

TEST(MixRenderer, TheSameRunGivesTheSameSamples) {
    for (HrtfMode mode : {HrtfMode::off, HrtfMode::on}) {
        const Mix first = renderMenu(mode);
        const Mix second = renderMenu(mode);
        ASSERT_GT(first.frames(), 0);
        EXPECT_TRUE(first.samples == second.samples) << "HRTF " << (mode == HrtfMode::on ? "on" : "off");
    }
}

// A listener hears the mix as it is rendered: the very samples of the file,
// in order; without a file it still hears them.
TEST(MixRenderer, AListenerHearsWhatTheFileGets) {
    RenderedRun run(hrtf(HrtfMode::off));
    ASSERT_TRUE(run.opened()) << run.error();
    std::vector<float> heard;
    run.setListener([&](const float* samples, std::int64_t frames) {
        heard.insert(heard.end(), samples, samples + frames * 2);
    });
    const Mix mix = renderMenu(run);
    ASSERT_GT(mix.frames(), 0);
    EXPECT_TRUE(heard == mix.samples);

    std::string error;
    auto fileless = platform::MixRenderer::open("", {}, &error);
    ASSERT_NE(fileless, nullptr) << error;
    std::int64_t frames = 0;
    fileless->setListener([&](const float*, std::int64_t count) { frames += count; });
    fileless->renderUntil(100'000'000);
    EXPECT_EQ(frames, 4800);
}

TEST(MixRenderer, HrtfIsOnOrOffAsAsked) {
    for (HrtfMode mode : {HrtfMode::on, HrtfMode::off}) {
        RenderedRun run(hrtf(mode));
        ASSERT_TRUE(run.opened()) << run.error();
        EXPECT_EQ(run.hrtfEnabled(), mode == HrtfMode::on);
    }
}

TEST(MixRenderer, AFileThatCannotBeWrittenIsOneLineOfError) {
    std::string error;
    auto renderer = platform::MixRenderer::open("/nonexistent-dir/mix.wav", {}, &error);
    EXPECT_EQ(renderer, nullptr);
    EXPECT_NE(error.find("/nonexistent-dir/mix.wav"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST(MixRenderer, OnlyOneRendererAtATime) {
    test_support::ScratchFolder dir;
    std::string error;
    auto first = platform::MixRenderer::open((dir / "a.wav").string(), {}, &error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_EQ(platform::MixRenderer::open((dir / "b.wav").string(), {}, &error), nullptr);
    EXPECT_FALSE(error.empty());
    first.reset();
    EXPECT_NE(platform::MixRenderer::open((dir / "c.wav").string(), {}, &error), nullptr) << error;
}

// Rendering changes nothing of the run: the trace is the bare machine's.
TEST(RenderPlatform, TheRunAndItsTraceAreTheInnerPlatformsOwn) {
    scripted::ScriptedPlatform bare;
    bare.useFileLengths();
    bare.press({scripted::kDown, scripted::kDown, scripted::kEnter});
    game::Game(bare).run(game::kRestartMarker);

    RenderedRun run(hrtf(HrtfMode::off));
    ASSERT_TRUE(run.opened()) << run.error();
    run.machine.press({scripted::kDown, scripted::kDown, scripted::kEnter});
    run.run();
    EXPECT_EQ(run.machine.log().lines().size(), bare.log().lines().size());
    EXPECT_TRUE(run.machine.log().inOrder({"play2D zenemotor hangok/menu/sugo.wav", "play2D zenemotor hangok/sugo.mp3"}))
        << run.machine.log();
    std::ostringstream rendered, plain;
    rendered << run.machine.log();
    plain << bare.log();
    EXPECT_EQ(rendered.str(), plain.str());
}

}  // namespace
