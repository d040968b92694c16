// The virtual machine the game's tests run on: its clock, keys, draws and
// sounds behave as the tests rely on.
#include <gtest/gtest.h>

#include <vector>

#include "support/scripted_platform.h"

namespace {

using namespace scripted;

TEST(ScriptedPlatform, BlockingReadJumpsToTheNextKeyAndPollSeesOnlyDueKeys) {
    ScriptedPlatform machine;
    // Queued for 500 ms; kbhit sees a key only once the clock has reached its time.
    machine.pressAt(500, {key('a')});
    EXPECT_FALSE(machine.kbhit());
    machine.sleep(484);  // 31 ticks: 484.375 ms
    EXPECT_FALSE(machine.kbhit());
    // One more tick takes the clock from 31 to 32 ticks, exactly 500 ms.
    machine.sleep(1);
    EXPECT_EQ(machine.now(), 500);
    EXPECT_TRUE(machine.kbhit());
    machine.pressAt(2000, {kUp});
    // The key is already due, so getch takes it without moving the clock.
    EXPECT_EQ(machine.getch(), 'a');
    // With nothing due, getch jumps the clock to the next queued key at 2000 ms and gives its 224
    // prefix first, then 72.
    EXPECT_EQ(machine.getch(), 224);
    EXPECT_EQ(machine.now(), 2000);
    EXPECT_EQ(machine.getch(), 72);
    // With no keys left and no listener, the read throws InputClosed.
    EXPECT_THROW(machine.getch(), platform::InputClosed);
    EXPECT_TRUE(machine.log().inOrder({"key 97", "key 224", "key 72"}));
    EXPECT_EQ(machine.log().timeOf("key 224"), 2000);
}

// A listening player is asked again as the clock runs on in its steps, and
// its key ends the wait when it presses it; a key queued for later is still
// met on the way. Once it is done the read ends with the input.
TEST(ScriptedPlatform, BlockingReadWaitsInStepsForAListeningPlayer) {
    ScriptedPlatform machine;
    std::vector<long long> asked;
    bool pressed = false, done = false;
    // Called at each 20 ms step while getch waits. At 60 ms it queues 'x' for that moment, which
    // ends the wait. Returning false says the player is done.
    machine.setListener([&] {
        asked.push_back(machine.now());
        if (machine.now() == 60 && !pressed) {
            machine.pressAt(machine.now(), {key('x')});
            pressed = true;
        }
        return !done;
    }, 20);
    EXPECT_EQ(machine.getch(), 'x');
    EXPECT_EQ(machine.now(), 60);
    EXPECT_EQ(asked, (std::vector<long long>{0, 20, 40, 60}));

    // The next step would end at 80 ms, but the key due at 70 ms ends it there.
    machine.pressAt(70, {key('y')});
    EXPECT_EQ(machine.getch(), 'y');
    EXPECT_EQ(machine.now(), 70) << "the step is cut short by the queued key";

    done = true;
    // With the listener done and no keys queued, the read ends with InputClosed and the clock does
    // not move.
    EXPECT_THROW(machine.getch(), platform::InputClosed);
    EXPECT_EQ(machine.now(), 70);
}

// The real clock's grid: a 1 ms sleep is a tick of 15.625 ms, 64 of them a
// second, and a sleep asked late in a tick counts from the tick's start.
TEST(ScriptedPlatform, SleepsEndOnTheClocksGrid) {
    constexpr std::int64_t T = platform::kTickNanos;
    ScriptedPlatform machine;
    machine.sleep(1);
    // nanos gives the exact time and now the whole milliseconds, so 15.625 ms reads as 15.
    EXPECT_EQ(machine.nanos(), T);
    EXPECT_EQ(machine.now(), 15);
    for (int tick = 0; tick < 64; ++tick) machine.sleep(1);
    EXPECT_EQ(machine.nanos(), 65 * T);
    // 65 ticks are 1015.625 ms.
    EXPECT_EQ(machine.now(), 1015);
    machine.setDuration("off-grid.wav", 100);
    machine.playSound("off-grid.wav", platform::Wait::untilEnd);  // to 1115.625 ms, in tick 71
    EXPECT_EQ(machine.nanos(), 65 * T + 100'000'000);
    machine.sleep(1000);
    // From 1115.625 ms, the 1000 ms count from tick 71's start at 1109.375 ms and end at 2109.375
    // ms, which is 135 ticks.
    EXPECT_EQ(machine.nanos(), (71 + 64) * T);
    machine.sleep(16);  // more than a tick: two
    EXPECT_EQ(machine.nanos(), (71 + 66) * T);
    // Zero and negative sleeps do not move the clock.
    machine.sleep(0);
    machine.sleep(-5);
    EXPECT_EQ(machine.nanos(), (71 + 66) * T);
}

TEST(ScriptedPlatform, WordSkipsLeadingSpaceAndTakesItsEndingEnter) {
    ScriptedPlatform machine;
    // readWord skips the leading \r\n and spaces and takes the \r that ends the word with it, so
    // getch meets 'e' next. With input used up, readWord gives nullopt.
    machine.type("\r\n  |pipacsok|\r");
    machine.press({key('e')});
    EXPECT_EQ(machine.readWord(), "|pipacsok|");
    EXPECT_EQ(machine.getch(), 'e');
    EXPECT_EQ(machine.readWord(), std::nullopt);
    EXPECT_TRUE(machine.log().has("word |pipacsok|"));
}

TEST(ScriptedPlatform, ScriptedDrawsComeFirstThenTheSeededGenerator) {
    ScriptedPlatform machine;
    // Scripted values are handed out first, in order.
    machine.randValues({7, 3});
    EXPECT_EQ(machine.rand(), 7);
    EXPECT_EQ(machine.rand(), 3);
    // Once they are used up, srand(42) twice gives the same first draw.
    machine.srand(42);
    const int first = machine.rand();
    machine.srand(42);
    EXPECT_EQ(machine.rand(), first);
}

TEST(ScriptedPlatform, SoundsEndAfterTheirLengthAndWithTheirEngine) {
    ScriptedPlatform machine;
    machine.setDuration("caption.wav", 300);
    auto engine = machine.createSoundEngine("szornymotor");
    // The last argument asks for a handle; an untracked play returns nullptr, as checked below.
    platform::Sound* caption = engine->play2D("caption.wav", false, false, true);
    platform::Sound* music = engine->play2D("music.mp3", true, false, true);
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->isFinished());
    // The 300 ms clip is finished once the clock reaches its length, while the looped music keeps
    // sounding.
    machine.sleep(300);
    EXPECT_TRUE(caption->isFinished());
    EXPECT_TRUE(machine.sounding("music.mp3"));
    engine->stopAllSounds();
    EXPECT_TRUE(music->isFinished());
    EXPECT_EQ(engine->play2D("untracked.wav", false, false, false), nullptr);
    // Releasing the engine's owner drops it and logs "drop szornymotor".
    engine.reset();
    EXPECT_EQ(machine.liveEngines(), 0);
    EXPECT_TRUE(machine.log().inOrder({"create szornymotor", "play2D szornymotor caption.wav looped=0 tracked=1 #1",
                                       "stopAllSounds szornymotor", "drop szornymotor"}));
}

TEST(ScriptedPlatform, FailingEnginesAndFilesWithoutHandles) {
    ScriptedPlatform machine;
    machine.failEngine("intromotor");
    machine.giveNoHandle("hangok/szorny.wav");
    // The failed engine comes back as nullptr and leaves a create-failed line.
    EXPECT_EQ(machine.createSoundEngine("intromotor"), nullptr);
    auto engine = machine.createSoundEngine("szornymotor");
    // A file given no handle returns nullptr even when tracked, and does not sound.
    EXPECT_EQ(engine->play3D("hangok/szorny.wav", {0, 0, 0}, true, false, true), nullptr);
    EXPECT_FALSE(machine.sounding("hangok/szorny.wav"));
    EXPECT_TRUE(machine.log().has("create-failed intromotor"));
}

TEST(ScriptedPlatform, WaitingPlayAdvancesTheClockByTheFilesLength) {
    ScriptedPlatform machine;
    machine.setDuration("szamok.wav", 640);
    // Wait::untilEnd advances the clock by the file's 640 ms; Wait::no leaves the clock where it
    // is.
    machine.playSound("szamok.wav", platform::Wait::untilEnd);
    EXPECT_EQ(machine.now(), 640);
    machine.playSound("szamok.wav", platform::Wait::no);
    EXPECT_EQ(machine.now(), 640);
    // Written text reaches the console unchanged and the log as one out line per write.
    machine.write("12");
    machine.write("3");
    EXPECT_EQ(machine.console(), "123");
    EXPECT_TRUE(machine.log().inOrder({"PlaySound szamok.wav sync", "PlaySound szamok.wav async", "out 12", "out 3"}));
}

TEST(TraceLog, EntryMatchesWholeWordsFromTheLineStart) {
    const TraceLog log = TraceLog::parse("0 key 13\n5 play2D zenemotor hangok/menu.wav looped=0 tracked=0\n");
    EXPECT_TRUE(log.has("key 13"));
    // Matching stops only at word ends, so "key 1" does not match "key 13". It also begins at the
    // entry's start, so "zenemotor" finds nothing.
    EXPECT_FALSE(log.has("key 1"));
    EXPECT_TRUE(log.has("play2D zenemotor hangok/menu.wav"));
    EXPECT_FALSE(log.has("zenemotor"));
    EXPECT_EQ(log.timeOf("play2D"), 5);
    // play2D comes after key 13 in the log, so this order fails.
    EXPECT_FALSE(log.inOrder({"play2D", "key 13"}));
}

}  // namespace
