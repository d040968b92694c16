/*
 * Checks TracePlatform, which wraps an inner Platform, passes each call on to it and writes one
 * line per call to a stream, each line starting with the milliseconds read from a clock callback.
 * FakePlatform and FakeEngine stand in for the inner platform: they record in calls what reached
 * them and answer keys, words, time and rand from scripted queues and fixed values. Each test
 * drives the trace through the Platform and SoundEngine calls and then compares the whole stream,
 * from the header line through the drop written as a wrapped engine goes and the end line written
 * as the trace itself goes.
 */
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <sstream>
#include <vector>

namespace platform {
namespace {

// A small inner platform: records what reached it and answers from a script.
struct FakeSound final : Sound {
    // Keeps the last pause state and position so a test can see that handle calls reached this
    // inner sound; finished starts true, so a sound counts as ended until a test says otherwise.
    bool paused = false;
    vec3df position{};
    void setIsPaused(bool p) override { paused = p; }
    void setPosition(vec3df p) override { position = p; }
    bool finished = true;
    bool isFinished() override { return finished; }
};

// Holds references into FakePlatform's calls and onEngineDestroyed, so it must not outlive the
// FakePlatform that made it.
struct FakeEngine final : SoundEngine {
    std::vector<std::string>& calls;
    std::function<void()>& onDestroyed;
    // A deque, so the pointers handed out from emplace_back stay valid as later sounds are added.
    std::deque<FakeSound> sounds;
    FakeEngine(std::vector<std::string>& c, std::function<void()>& d) : calls(c), onDestroyed(d) {}
    // Logs, then runs the hook, which lets a test read the trace at the moment the inner engine
    // goes.
    ~FakeEngine() override {
        calls.push_back("inner engine destroyed");
        if (onDestroyed) onDestroyed();
    }
    Sound* play2D(const std::string& file, bool, bool, bool track) override { return play(file, track); }
    Sound* play3D(const std::string& file, vec3df, bool, bool, bool track) override { return play(file, track); }
    void stopAllSounds() override { calls.push_back("stopAllSounds"); }
    // "missing" files play nothing and give no handle, as on the real engine.
    Sound* play(const std::string& file, bool track) {
        calls.push_back("play " + file);
        // Untracked plays and "missing" files return nullptr, so the trace has no handle to number
        // and writes no #N for them.
        if (!track || file.starts_with("missing")) return nullptr;
        return &sounds.emplace_back();
    }
};

struct FakePlatform final : Platform {
    std::vector<std::string> calls;
    std::deque<int> keys;
    std::deque<std::optional<std::string>> words;
    std::function<void()> onEngineDestroyed;
    FakeEngine* lastEngine = nullptr;
    std::unique_ptr<SoundEngine> createSoundEngine(std::string_view name) override {
        // "broken" gives no engine, which the trace writes as create-failed and answers with
        // nullptr.
        if (name == "broken") return nullptr;
        auto engine = std::make_unique<FakeEngine>(calls, onEngineDestroyed);
        lastEngine = engine.get();
        return engine;
    }
    // Makes both playSound and sleep throw InputClosed, as a wait ended by the input would.
    bool waitEnded = false;  // the input ends while the sound is waited for
    void playSound(const std::string& file, Wait) override {
        calls.push_back("PlaySound " + file);
        if (waitEnded) throw InputClosed();
    }
    bool inputEnded = false;
    bool kbhit() override {
        if (inputEnded) throw InputClosed();
        return !keys.empty();
    }
    int getch() override {
        // Running out of scripted keys is the end of input.
        if (keys.empty()) throw InputClosed();
        int key = keys.front();
        keys.pop_front();
        return key;
    }
    std::optional<std::string> readWord() override {
        // Takes the next scripted word; a test must script one for each call, and nullopt stands
        // for input that ended.
        auto word = words.front();
        words.pop_front();
        return word;
    }
    void write(std::string_view text) override { calls.push_back("write " + std::string(text)); }
    void sleep(int ms) override {
        calls.push_back("sleep " + std::to_string(ms));
        if (waitEnded) throw InputClosed();
    }
    std::time_t time() override { return 1234; }
    void srand(unsigned seed) override { calls.push_back("srand " + std::to_string(seed)); }
    int rand() override { return 42; }
};

// The clock lambda is read for each line, so setting clock before a call sets that line's stamp;
// trace is declared last, so it is destroyed first and writes its end line while inner and out
// still exist.
class TraceTest : public ::testing::Test {
protected:
    FakePlatform inner;
    std::ostringstream out;
    long long clock = 0;
    TracePlatform trace{inner, out, [this] { return clock; }};
};

// While the sound is lost, a sleep or a play waits for it, and the end of
// input may end that wait: the trace says where.
TEST_F(TraceTest, TheEndOfInputThatEndsAWaitForTheSoundIsALine) {
    trace.write("x");
    clock = 400;
    // From here the sound is lost, so the sleep and the play below wait for it and the inner
    // platform ends that wait.
    trace.recordSoundLost();
    inner.waitEnded = true;
    clock = 2400;
    // The trace writes end-of-input with no count at the throw's stamp, then lets InputClosed go
    // on to the caller.
    EXPECT_THROW(trace.sleep(1000), InputClosed);
    // The PlaySound line is written before the inner call throws, and then its own end-of-input
    // line follows.
    EXPECT_THROW(trace.playSound("szamok.wav", Wait::no), InputClosed);
    EXPECT_EQ(out.str(),
              "0 vaksotet-trace 1\n"
              "0 out x\n"
              "400 sound-lost\n"
              "2400 end-of-input\n"
              "2400 PlaySound szamok.wav async\n"
              "2400 end-of-input\n");
}

TEST_F(TraceTest, ScriptedSessionGivesExactlyTheTraceLines) {
    inner.keys = {224, 72};
    inner.words = {std::string("abc"), std::nullopt};

    auto music = trace.createSoundEngine("zenemotor");
    // The broken engine shows up only as a create-failed line; no engine is handed out.
    auto broken = trace.createSoundEngine("broken");
    clock = 5;
    // Untracked, so its line has no handle number.
    music->play2D("hangok/zene/szignal.mp3", false, false, false);
    auto monsters = trace.createSoundEngine("szornymotor");
    clock = 17;
    // Handles are numbered from 1 across all engines of the trace: these two get #1 and #2, the
    // missing file none, and the caption on the music engine #3.
    Sound* monster = monsters->play3D("hangok/szorny1.mp3", {-2.0f, 0.0f, 0.0f}, true, false, true);
    Sound* radar = monsters->play3D("hangok/radar.wav", {0.5f, -0.0f, -2.0f}, true, true, true);
    monsters->play3D("missing.wav", {0, 2, 0}, false, false, true);
    Sound* caption = music->play2D("hangok/menu/pont.wav", false, false, true);
    monster->setPosition({0.0f, 0.0f, 2.0f});
    radar->setIsPaused(false);
    // The fake reports finished at once, so no empty poll comes before it and the line's count is
    // 0.
    EXPECT_TRUE(caption->isFinished());
    clock = 1000;
    trace.playSound("szamok.wav", Wait::no);
    trace.playSound("hangok/gratulalok.wav", Wait::untilEnd);
    EXPECT_TRUE(trace.kbhit());
    EXPECT_EQ(trace.getch(), 224);
    EXPECT_EQ(trace.getch(), 72);
    EXPECT_EQ(trace.readWord(), "abc");
    // A word of nullopt is written as end-of-input, not as a word line.
    EXPECT_EQ(trace.readWord(), std::nullopt);
    trace.write("Sugo");
    // Written escaped: the newline as \n and each backslash as \\.
    trace.write("12\nC:\\x\\");
    trace.sleep(1);
    EXPECT_EQ(trace.time(), 1234);
    trace.srand(7);
    EXPECT_EQ(trace.rand(), 42);
    monsters->stopAllSounds();
    clock = 2000;
    // Dropping the wrapper writes drop at the clock's 2000.
    monsters.reset();
    // getch on no keys throws InputClosed and writes a second end-of-input.
    EXPECT_THROW(trace.getch(), InputClosed);

    EXPECT_EQ(broken, nullptr);
    EXPECT_EQ(out.str(),
              "0 vaksotet-trace 1\n"
              "0 create zenemotor\n"
              "0 create-failed broken\n"
              "5 play2D zenemotor hangok/zene/szignal.mp3 looped=0 tracked=0\n"
              "5 create szornymotor\n"
              "17 play3D szornymotor hangok/szorny1.mp3 -2,0,0 looped=1 paused=0 tracked=1 #1\n"
              "17 play3D szornymotor hangok/radar.wav 0.5,0,-2 looped=1 paused=1 tracked=1 #2\n"
              "17 play3D szornymotor missing.wav 0,2,0 looped=0 paused=0 tracked=1\n"
              "17 play2D zenemotor hangok/menu/pont.wav looped=0 tracked=1 #3\n"
              "17 setPosition #1 0,0,2\n"
              "17 setIsPaused #2 0\n"
              "17 finished #3 0\n"
              "1000 PlaySound szamok.wav async\n"
              "1000 PlaySound hangok/gratulalok.wav sync\n"
              "1000 kbhit 0\n"
              "1000 key 224\n"
              "1000 key 72\n"
              "1000 word abc\n"
              "1000 end-of-input\n"
              "1000 out Sugo\n"
              "1000 out 12\\nC:\\\\x\\\\\n"
              "1000 time 1234\n"
              "1000 srand 7\n"
              "1000 rand 42\n"
              "1000 stopAllSounds szornymotor\n"
              "2000 drop szornymotor\n"
              "2000 end-of-input\n");
}

TEST_F(TraceTest, EveryCallReachesTheInnerPlatformAndHandlesAreTheInnerOnes) {
    auto engine = trace.createSoundEngine("effektmotor");
    Sound* handle = engine->play3D("hangok/lepes.wav", {0, 0, 2}, false, true, true);
    handle->setIsPaused(false);
    handle->setPosition({2, 0, 0});
    // The handle the trace returned was the inner FakeSound's, so setting its pause and position
    // changed the inner sound directly.
    const FakeSound& innerSound = inner.lastEngine->sounds.front();
    EXPECT_FALSE(innerSound.paused);
    EXPECT_EQ(innerSound.position.X, 2.0f);
    trace.write("x");
    trace.sleep(1000);
    trace.srand(3);
    engine.reset();

    // The trace's own lines are not part of inner.calls, while time, rand and the polls never
    // reach this list because the fake does not record them.
    EXPECT_EQ(inner.calls, (std::vector<std::string>{"play hangok/lepes.wav", "write x", "sleep 1000", "srand 3",
                                                     "inner engine destroyed"}));
}

TEST_F(TraceTest, DropIsWrittenBeforeTheInnerEngineGoes) {
    auto engine = trace.createSoundEngine("intromotor");
    std::string traceWhenInnerWent;
    // The hook copies the stream at the moment the inner engine is destroyed, so the drop line
    // must already be there.
    inner.onEngineDestroyed = [&] { traceWhenInnerWent = out.str(); };
    clock = 9;
    engine.reset();
    EXPECT_EQ(traceWhenInnerWent, "0 vaksotet-trace 1\n0 create intromotor\n9 drop intromotor\n");
}

// A replay must find a key in the very poll that found it, however many ticks
// before found nothing; so must a finished sound.
TEST_F(TraceTest, PollsThatFindNothingAreCountedIntoTheLineOfTheOneThatFinds) {
    // Empty polls since the last line are counted, not written: the three empty kbhit ticks make
    // kbhit 3, and after key 32 one empty isFinished and one empty kbhit make finished #1 1 and
    // end-of-input 1.
    trace.recordArgumentCount(110);
    auto engine = trace.createSoundEngine("szornymotor");
    Sound* caption = engine->play2D("hangok/pontodlett.wav", false, false, true);
    FakeSound& heard = inner.lastEngine->sounds.back();
    heard.finished = false;
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_FALSE(trace.kbhit());
        EXPECT_FALSE(caption->isFinished());
    }
    inner.keys = {32};
    EXPECT_TRUE(trace.kbhit());
    EXPECT_EQ(trace.getch(), 32);
    EXPECT_FALSE(trace.kbhit());
    EXPECT_FALSE(caption->isFinished());
    heard.finished = true;
    EXPECT_TRUE(caption->isFinished());
    EXPECT_FALSE(trace.kbhit());
    inner.inputEnded = true;
    EXPECT_THROW(trace.kbhit(), InputClosed);
    engine.reset();

    EXPECT_EQ(out.str(),
              "0 vaksotet-trace 1\n"
              "0 argc 110\n"
              "0 create szornymotor\n"
              "0 play2D szornymotor hangok/pontodlett.wav looped=0 tracked=1 #1\n"
              "0 kbhit 3\n"
              "0 key 32\n"
              "0 finished #1 1\n"
              "0 end-of-input 1\n"
              "0 drop szornymotor\n");
}

// argc and lang are each a line of their own, written in the order they are recorded.
TEST_F(TraceTest, TheLanguageIsItsOwnLineAfterTheArgumentCount) {
    trace.recordArgumentCount(1);
    trace.recordLanguage("en");
    EXPECT_EQ(out.str(), "0 vaksotet-trace 1\n0 argc 1\n0 lang en\n");
}

TEST(TraceEnd, TheLastLineSaysTheRunIsOver) {
    FakePlatform inner;
    std::ostringstream out;
    {
        // The clock always gives 7, so every line carries the same stamp; the end line is written
        // as the trace leaves scope.
        TracePlatform trace(inner, out, [] { return 7LL; });
        trace.write("x");
    }
    EXPECT_EQ(out.str(), "7 vaksotet-trace 1\n7 out x\n7 end\n");
}

// -0 is written as 0, whole numbers have no decimals, and a large value keeps the exponent form
// 1e+20.
TEST(TraceFormat, CoordinatesAreWrittenShortest) {
    EXPECT_EQ(formatPosition({0.0f, 2.0f, 0.0f}), "0,2,0");
    EXPECT_EQ(formatPosition({0.0f, 0.0f, -2.0f}), "0,0,-2");
    EXPECT_EQ(formatPosition({-0.0f, 0.1f, 1e20f}), "0,0.1,1e+20");
}

// unescapeLine undoes escapeLine, takes only \n and \\, and refuses a trailing lone backslash;
// bytes outside ASCII pass through unchanged.
TEST(TraceFormat, ConsoleTextEscapesLineBreaksAndBackslashes) {
    EXPECT_EQ(escapeLine("a\nb\\c"), "a\\nb\\\\c");
    EXPECT_EQ(unescapeLine("a\\nb\\\\c"), "a\nb\\c");
    EXPECT_EQ(unescapeLine(escapeLine("\\n\n\\")), "\\n\n\\");
    EXPECT_EQ(unescapeLine("a\\"), std::nullopt) << "a lone backslash at the end";
    EXPECT_EQ(unescapeLine("a\\t"), std::nullopt) << "an escape the trace never writes";
    EXPECT_EQ(escapeLine("Nem sikerült inicializalni a hangot\n"), "Nem sikerült inicializalni a hangot\\n");
}

}  // namespace
}  // namespace platform
