#include "platform/clock.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace platform {
namespace {

constexpr std::int64_t T = kTickNanos;
constexpr std::int64_t ms = kNanosPerMilli;

struct DeadlineCase {
    const char* name;
    std::int64_t now;
    int sleepMs;
    std::int64_t deadline;
};

const std::vector<DeadlineCase> kDeadlines = {
    {"OneMsOnAGridPointIsTheNextPoint", 10 * T, 1, 11 * T},
    {"OneMsJustAfterAPointIsTheNextPoint", 10 * T + 1, 1, 11 * T},
    {"OneMsLateInATickIsTheNextPoint", 11 * T - 2 * ms, 1, 11 * T},
    {"OneMsInTheLastMsOfATickSkipsNoPoint", 11 * T - 1, 1, 11 * T},
    {"FifteenMsIsOneTick", 10 * T + 3 * ms, 15, 11 * T},
    {"SixteenMsIsTwoTicks", 10 * T + 3 * ms, 16, 12 * T},
    {"ASecondIsExactly64Ticks", 10 * T + 3 * ms, 1000, 74 * T},
    {"HalfASecondIsExactly32Ticks", 10 * T + 1, 500, 42 * T},
    {"SixteenAndAHalfSecondsAre1056Ticks", 5 * T + 7 * ms, 16500, 1061 * T},
    {"ZeroDoesNotWait", 10 * T + 5, 0, 10 * T + 5},
    {"NegativeDoesNotWait", 10 * T + 5, -3, 10 * T + 5},
    {"FirstTickAfterStart", 0, 1, T},
};

class SleepDeadline : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(SleepDeadline, LiesOnTheGrid) {
    EXPECT_EQ(sleepDeadline(GetParam().now, GetParam().sleepMs), GetParam().deadline);
}

INSTANTIATE_TEST_SUITE_P(Grid, SleepDeadline, ::testing::ValuesIn(kDeadlines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SleepDeadline, ConsecutiveOneMsSleepsTakeOneTickEach) {
    std::int64_t now = 3 * T + 123;
    for (int tick = 4; tick < 4 + 640; ++tick) {
        now = sleepDeadline(now, 1) + 200'000;  // woke a little late and did some work
        ASSERT_EQ(now / T, tick);
    }
}

// The real clock: each 1 ms sleep wakes in the very next tick.
TEST(SleepOnClock, ConsecutiveOneMsSleepsLandOnConsecutiveGridPoints) {
    // A shared machine may now and then wake a sleeper a whole tick late, so
    // the run is tried a few times; one clean run shows the grid.
    ClockWaiting clock;
    TickSchedule schedule;
    bool consecutive = false;
    for (int attempt = 0; attempt < 3 && !consecutive; ++attempt) {
        sleepOnSchedule(1, schedule, clock);
        std::vector<std::int64_t> ticks{nanosSinceStart() / T};
        for (int i = 0; i < 5; ++i) {
            sleepOnSchedule(1, schedule, clock);
            ticks.push_back(nanosSinceStart() / T);
        }
        consecutive = true;
        for (std::size_t i = 1; i < ticks.size(); ++i) consecutive = consecutive && ticks[i] == ticks[i - 1] + 1;
    }
    EXPECT_TRUE(consecutive);
}

// ---- Ticks that keys cut short ----------------------------------------------

struct ScheduleCase {
    const char* name;
    std::int64_t carried;  // the deadline of a sleep cut short; -1: none
    std::int64_t now;
    int sleepMs;
    std::int64_t deadline;
};

const std::vector<ScheduleCase> kSchedules = {
    {"NothingCarriedCountsFromNow", -1, 10 * T + 3 * ms, 1, 11 * T},
    {"ACarriedDeadlineAheadIsCountedFrom", 11 * T, 10 * T + 3 * ms, 1, 12 * T},
    {"ACarriedDeadlineJustAheadStillCounts", 11 * T, 11 * T - 1, 1, 12 * T},
    {"ACarriedDeadlinePassedIsForgotten", 11 * T, 11 * T + 2 * ms, 1, 12 * T},
    {"ACarriedDeadlineLongPassedIsForgotten", 11 * T, 20 * T + 2 * ms, 1, 21 * T},
    {"ALongSleepCountsFromTheCarriedDeadline", 11 * T, 10 * T + 3 * ms, 1000, 75 * T},
    {"ZeroDoesNotWaitEvenWhenCarried", 11 * T, 10 * T + 3 * ms, 0, 10 * T + 3 * ms},
};

class TickScheduleDeadline : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(TickScheduleDeadline, CountsFromTheCarriedDeadlineWhileItIsAhead) {
    const ScheduleCase& c = GetParam();
    TickSchedule schedule;
    if (c.carried >= 0) schedule.cutShort(c.carried);
    EXPECT_EQ(schedule.deadline(c.now, c.sleepMs), c.deadline);
}

INSTANTIATE_TEST_SUITE_P(Carry, TickScheduleDeadline, ::testing::ValuesIn(kSchedules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TickSchedule, OnlyATickOrLessWakesForKeys) {
    EXPECT_FALSE(TickSchedule::wakesForKeys(0));
    EXPECT_TRUE(TickSchedule::wakesForKeys(1));
    EXPECT_TRUE(TickSchedule::wakesForKeys(15));
    EXPECT_FALSE(TickSchedule::wakesForKeys(16));
    EXPECT_FALSE(TickSchedule::wakesForKeys(500));
}

TEST(TickSchedule, ASleepThatRanFullCarriesNothing) {
    TickSchedule schedule;
    schedule.cutShort(11 * T);
    schedule.ranFull();
    EXPECT_EQ(schedule.deadline(10 * T + 3 * ms, 1), 11 * T);
}

// A fake machine: time passes only in its waits; keys arrive at set times and
// wait until the game takes them.
class FakeWaiting : public Waiting {
public:
    std::vector<std::int64_t> keys;  // arrival times, in order
    std::size_t taken = 0;           // keys the game has read
    std::int64_t clock = 0;
    bool inputEnded = false;

    std::int64_t now() override { return clock; }
    void until(std::int64_t deadline) override { clock = std::max(clock, deadline); }
    bool untilKeyOr(std::int64_t deadline) override {
        if (inputEnded) return false;
        if (taken < keys.size() && keys[taken] < deadline) {
            clock = std::max(clock, keys[taken]);
            return true;
        }
        until(deadline);
        return false;
    }
    // What a tick loop does after its sleep: reads a waiting key.
    void pollKey() {
        if (taken < keys.size() && keys[taken] <= clock) ++taken;
    }
};

// An encounter's loop: `ticks` sleeps of 1 ms, each followed by a key poll
// and `workNs` of the game's own work. Returns when the last tick ended.
std::int64_t runTicks(FakeWaiting& machine, int ticks, std::int64_t workNs = 100'000) {
    TickSchedule schedule;
    for (int tick = 0; tick < ticks; ++tick) {
        sleepOnSchedule(1, schedule, machine);
        machine.pollKey();
        machine.clock += workNs;
    }
    return machine.clock;
}

TEST(SleepOnSchedule, AKeyWakesATickAtOnce) {
    FakeWaiting machine;
    machine.clock = 10 * T + 1 * ms;
    machine.keys = {10 * T + 4 * ms};
    TickSchedule schedule;
    sleepOnSchedule(1, schedule, machine);
    EXPECT_EQ(machine.now(), 10 * T + 4 * ms);
}

TEST(SleepOnSchedule, TheTickAfterAWokenOneEndsWhereItWouldHave) {
    FakeWaiting machine;
    machine.clock = 10 * T + 1 * ms;
    machine.keys = {10 * T + 4 * ms};
    TickSchedule schedule;
    sleepOnSchedule(1, schedule, machine);
    machine.pollKey();
    sleepOnSchedule(1, schedule, machine);
    EXPECT_EQ(machine.now(), 12 * T);
}

TEST(SleepOnSchedule, KeysDoNotShortenALongerSleep) {
    FakeWaiting machine;
    machine.clock = 10 * T + 1 * ms;
    machine.keys = {10 * T + 4 * ms};
    TickSchedule schedule;
    sleepOnSchedule(500, schedule, machine);
    EXPECT_EQ(machine.now(), 42 * T);
}

TEST(SleepOnSchedule, AfterTheEndOfInputATickSleepsItsWholeLength) {
    FakeWaiting machine;
    machine.clock = 10 * T + 1 * ms;
    machine.inputEnded = true;
    TickSchedule schedule;
    sleepOnSchedule(1, schedule, machine);
    EXPECT_EQ(machine.now(), 11 * T);
}

// An encounter of 2400 ticks lasts 37.5 s with keys as without: keys every
// 60-120 ms, and a burst of keys at once.
TEST(SleepOnSchedule, AnEncounterKeepsItsLengthHoweverManyKeysCome) {
    constexpr int kTicks = 2400;
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int64_t> gap(60 * ms, 120 * ms);
    std::vector<std::int64_t> steady;
    for (std::int64_t at = 3 * T + 5 * ms; at < kTicks * T; at += gap(random)) steady.push_back(at);
    std::vector<std::int64_t> burst(40, 100 * T + 3 * ms);  // a paste: 40 keys in one tick

    for (const auto& keys : {std::vector<std::int64_t>{}, steady, burst}) {
        FakeWaiting machine;
        machine.clock = 2 * T + 7 * ms;  // the encounter starts mid-tick
        machine.keys = keys;
        const std::int64_t end = runTicks(machine, kTicks);
        EXPECT_EQ(machine.taken, keys.size());
        // The first sleep ends at the next grid point, then 2399 more.
        EXPECT_EQ(end / T, 3 + kTicks - 1) << keys.size() << " keys";
    }
}

TEST(Clock, MillisSinceStartFollowNanos) {
    long long before = millisSinceStart();
    std::int64_t nanos = nanosSinceStart();
    long long after = millisSinceStart();
    EXPECT_GE(before, 0);
    EXPECT_LE(before, nanos / kNanosPerMilli);
    EXPECT_GE(after, nanos / kNanosPerMilli);
}

}  // namespace
}  // namespace platform
