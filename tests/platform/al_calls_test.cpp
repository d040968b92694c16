// The music thread, the preloader and the game's thread share one OpenAL
// context and so one error state: a call that fails on one thread must never
// make a call on another look failed.
#include "platform/sound/al_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sound/openal_device.h"
#include "platform/sound/openal_objects.h"

namespace platform {
namespace {

constexpr ALuint kNoSuchSource = 0xDEAD;

TEST(AlCallsTest, AnotherThreadsErrorsNeverFailACall) {
    auto device = OpenAlDevice::open();
    ASSERT_TRUE(device) << "OpenAL Soft's null output should open (ALSOFT_DRIVERS=null)";

    // A thread whose calls keep failing, as calls on a source that has just
    // been deleted do.
    std::atomic<bool> done{false};
    std::thread failing([&] {
        while (!done) {
            moveSource(kNoSuchSource, {1, 2, 3});
            AlSource gone = AlSource::create();
            const ALuint id = gone.id();
            gone.reset();
            applyPlacement(id, Placement{true, {0, 0, 1}});
        }
    });

    const std::vector<std::int16_t> samples(512, 100);
    int failures = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    int rounds = 0;
    for (; std::chrono::steady_clock::now() < until; ++rounds) {
        AlSource source = AlSource::create();
        AlBuffer buffer = AlBuffer::create();
        if (!source || !buffer || !buffer.fill(samples, 1, 22050)) ++failures;
    }
    done = true;
    failing.join();
    EXPECT_EQ(failures, 0) << "of " << rounds << " rounds";
}

TEST(AlCallsTest, ACallsOwnErrorIsReportedAndNotLeftBehind) {
    auto device = OpenAlDevice::open();
    ASSERT_TRUE(device);
    EXPECT_EQ(alCalls([] { alSourcePlay(kNoSuchSource); }), AL_INVALID_NAME);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    const std::vector<std::int16_t> samples(16, 0);
    EXPECT_FALSE(bufferPcm(kNoSuchSource, samples, 1, 22050));
    EXPECT_EQ(alCalls([] {}), AL_NO_ERROR);
}

}  // namespace
}  // namespace platform
