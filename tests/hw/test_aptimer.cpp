/*
 * Tests ApTimer's deadline records and its seconds counter on the fixture clock, set to 1 MHz (one
 * tick a microsecond) with each read advancing one tick unless a test changes that. Start fixes a
 * record's start and deadline in ticks, Restart moves both to now keeping the duration, and
 * Expired, Elapsed and Remaining compare the clock with them. Seconds is expected to follow
 * elapsed time rather than the wall clock.
 */
#include <gtest/gtest.h>

#include <limits>

#include "hw/ApTimer.h"
#include "support/ProgramFixture.h"

namespace {

class ApTimerTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        clock.SetFrequency(1'000'000);  // 1 MHz: one tick a microsecond
        clock.SetTicksPerRead(1);
        ApTimer::Initialise();
    }
};

TEST_F(ApTimerTest, ZeroSecondsExpiresOnTheFirstTickAfterStart) {
    ApTimerRecord timer;
    ApTimer::Start(timer, 0);
    EXPECT_EQ(timer.deadline, timer.start);
    EXPECT_TRUE(ApTimer::Expired(timer));  // the next reading is one tick later
}

TEST_F(ApTimerTest, ExpiryIsAStrictComparison) {
    clock.SetTicksPerRead(0);
    ApTimerRecord timer;
    ApTimer::Start(timer, 0.001f);
    clock.Advance(1000);
    EXPECT_FALSE(ApTimer::Expired(timer));  // exactly at the deadline
    clock.Advance(1);
    EXPECT_TRUE(ApTimer::Expired(timer));
    // 1001 ticks at 1 MHz is 0.001001 s elapsed, leaving −1 µs remaining.
    EXPECT_NEAR(ApTimer::Elapsed(timer), 0.001001, 1e-9);
    EXPECT_NEAR(ApTimer::Remaining(timer), -0.000001, 1e-9);
}

TEST_F(ApTimerTest, RestartMeasuresTheFullDurationFromNow) {
    clock.SetTicksPerRead(0);
    ApTimerRecord timer;
    ApTimer::Start(timer, 2);
    // The clock passes the 2 s deadline by 8 s; Restart still gives the full 2 s from now.
    clock.AdvanceSeconds(10);
    ApTimer::Restart(timer);
    EXPECT_DOUBLE_EQ(ApTimer::Remaining(timer), 2.0);
    EXPECT_DOUBLE_EQ(ApTimer::Elapsed(timer), 0.0);
}

TEST_F(ApTimerTest, WaitLetsEventsRunUntilTheTimeIsUp) {
    int64_t pumpsAtStart = services.pump.pumps;
    const int64_t before = clock.Peek();
    ApTimer::WaitMs(250);
    EXPECT_GT(services.pump.pumps, pumpsAtStart);
    // 250 ms is 250,000 ticks; the 1 ms upper margin allows for the last clock reads.
    EXPECT_GT(clock.Peek() - before, 250'000);
    EXPECT_LT(clock.Peek() - before, 251'000);
}

TEST_F(ApTimerTest, AnEventDuringAWaitRunsAtItsMoment) {
    bool stopRequested = false;
    int64_t firedAt = 0;
    services.pump.At(clock.Peek() + 100'000, [&] {
        stopRequested = true;
        firedAt = clock.Peek();
    });
    clock.SetTicksPerRead(1000);  // the loop spins in 1 ms steps
    ApTimer::Wait(0.5f);
    EXPECT_TRUE(stopRequested);
    EXPECT_GE(firedAt, 100'000);
}

TEST_F(ApTimerTest, SecondsCarryOnAcrossMidnight) {
    clock.SetSecondsSinceMidnight(86399.95);
    ApTimer::Initialise();
    // Across midnight the wall clock falls to 0.02, but Seconds carries on: 86399.95 + 0.07 =
    // 86400.02, then + 4.98 = 86405.
    EXPECT_NEAR(ApTimer::Seconds(), 86399.95, 0.01);
    clock.AdvanceSeconds(0.07);
    clock.SetSecondsSinceMidnight(0.02);
    EXPECT_NEAR(ApTimer::Seconds(), 86400.02, 0.01);
    clock.AdvanceSeconds(4.98);
    clock.SetSecondsSinceMidnight(5);
    EXPECT_NEAR(ApTimer::Seconds(), 86405, 0.01);
}

TEST_F(ApTimerTest, SecondsCountElapsedTimeWhateverTheWallClockDoes) {
    clock.SetSecondsSinceMidnight(36000);
    ApTimer::Initialise();
    const struct {
        double elapsed;  // seconds that really pass
        double wall;     // what the wall clock then says
        double expected;
    } steps[] = {
        {10, 32410, 36010},  // set back an hour (summer time ends): no extra day
        {5, 32415, 36015},
        {1, 32000, 36016},  // a correction backwards by minutes
        {2, 40000, 36018},  // and forwards
    };
    for (const auto& step : steps) {
        clock.AdvanceSeconds(step.elapsed);
        clock.SetSecondsSinceMidnight(step.wall);
        EXPECT_NEAR(ApTimer::Seconds(), step.expected, 0.01) << step.wall;
    }
}

TEST_F(ApTimerTest, WaitsTooLongToCountNeverEndAndNegativeOnesHaveEnded) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float seconds : {1e30f, 1e13f, inf}) {
        ApTimerRecord timer;
        ApTimer::Start(timer, seconds);
        // Deadlines beyond int64 are clamped to its maximum: 1e13 s is 1e19 ticks at 1 MHz, past
        // about 9.22e18. Remaining then exceeds 9e12 s, and Restart keeps the clamp.
        EXPECT_EQ(timer.deadline, std::numeric_limits<int64_t>::max()) << seconds;
        EXPECT_FALSE(ApTimer::Expired(timer)) << seconds;
        EXPECT_GT(ApTimer::Remaining(timer), 9e12) << seconds;
        clock.AdvanceSeconds(1000);
        ApTimer::Restart(timer);
        EXPECT_EQ(timer.deadline, std::numeric_limits<int64_t>::max()) << seconds;
        EXPECT_FALSE(ApTimer::Expired(timer)) << seconds;
    }
    for (float seconds : {-1e30f, -inf, std::numeric_limits<float>::quiet_NaN()}) {
        ApTimerRecord timer;
        ApTimer::Start(timer, seconds);
        // Negative and NaN durations give a deadline no later than the start, so the timer has
        // already expired and Restart keeps it expired.
        EXPECT_LE(timer.deadline, timer.start) << seconds;
        EXPECT_TRUE(ApTimer::Expired(timer)) << seconds;
        ApTimer::Restart(timer);
        EXPECT_TRUE(ApTimer::Expired(timer)) << seconds;
    }
}

}  // namespace
