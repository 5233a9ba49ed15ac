// The tensile runs' hook in the move loop: the reading, the record's sample
// and the servo's step, in that order, once per reading; the load read as
// often as the servo acts; and the load-time record of 1000 samples.

#include <gtest/gtest.h>

#include "ServoFixture.h"
#include "hw/Motor.h"
#include "motion/Motion.h"
#include "tension/CaptureRing.h"
#include "tension/TensionPoll.h"

namespace {

class TensionPollTest : public ServoFixture {
protected:
    void SetUp() override {
        ServoFixture::SetUp();
        Capture = CaptureRing{};
        TensionLoad = TensionLoadGlobals{};
        Motor.MotorPosition = 0;
    }
    void TearDown() override {
        svoStop();
        CaptureStop();
        ServoFixture::TearDown();
    }
    // One reading `seconds` after the last, at `position`, through the hook.
    void Reading(double seconds, double load, int32_t position) {
        clock.AdvanceSeconds(seconds);
        controllerMs += int32_t(std::lround(seconds * 1000));
        Motor.MotorPosition = position;
        hook.OnLoadPoll(LoadReading{load, load, position, controllerMs});
    }

    TensionPollHook hook;
};

TEST_F(TensionPollTest, EachReadingIsTakenThenSampledThenServoed) {
    CaptureStart(0.1f);
    ASSERT_EQ(svoInit(100, Now(1.0)), ServoRefusal::None);
    const double startSpeed = ServoSpeed();
    // Far below the ramp's load: the servo's step raises the speed.
    Reading(Servo.Interval + 0.01, 1.0, 50);
    ASSERT_EQ(port.factors.size(), 1u);
    EXPECT_GT(ServoSpeed(), startSpeed);
    EXPECT_DOUBLE_EQ(TensionLoad.CurrentLoad, 1.0);
    EXPECT_EQ(TensionLoad.ControllerClockMs, controllerMs);
    // The sample holds this reading (taken first) and the speed the motor
    // ran at until now (the servo stepped after it).
    ASSERT_EQ(CapturedCount(), 1);
    EXPECT_DOUBLE_EQ(Capture.load[0], 1.0);
    EXPECT_EQ(Capture.position[0], 50);
    EXPECT_DOUBLE_EQ(Capture.time[0], controllerMs / 1000.0);
    EXPECT_DOUBLE_EQ(Capture.speed[0], startSpeed);
}

TEST_F(TensionPollTest, TheLoadIsReadAsOftenAsTheServoActs) {
    EXPECT_EQ(hook.PollSeconds(), 0);  // no servo: the drive's own period
    struct Case {
        float stressRate;
        double interval;
    };
    for (const Case c : {Case{500, 0.25}, Case{60, 0.5}, Case{1, 1.0}}) {
        Param.ExptStressRate = c.stressRate;
        ASSERT_EQ(svoInit(100, Now(1.0)), ServoRefusal::None);
        EXPECT_DOUBLE_EQ(hook.PollSeconds(), c.interval) << c.stressRate;
    }
    svoStop();
    EXPECT_EQ(hook.PollSeconds(), 0);
}

TEST_F(TensionPollTest, TheScopeInstallsTheHookAndPutsBackTheOneBefore) {
    TensionPollHook other;
    Motion.PollHook = &other;
    {
        TensionPollScope scope;
        EXPECT_NE(Motion.PollHook, &other);
        EXPECT_NE(Motion.PollHook, nullptr);
    }
    EXPECT_EQ(Motion.PollHook, &other);
    Motion.PollHook = nullptr;
}

TEST_F(TensionPollTest, SamplesComeAtTheIntervalOrEveryLoadStepAndTheRecordKeepsTheLatest1000) {
    // Nothing is recorded before the record starts.
    Reading(1, 3.0, 1);
    EXPECT_EQ(CapturedCount(), 0);

    CaptureStart(10.0f);
    // A flat load: one sample for the first reading above 0 N, then none
    // until the interval is up.
    Reading(0.3, 0.1, 2);
    Reading(0.3, 0.1, 3);
    EXPECT_EQ(CapturedCount(), 1);
    Reading(10, 0.1, 4);
    EXPECT_EQ(CapturedCount(), 2);

    // A rising load: one sample per load step of 0.2 N climbed.
    CaptureStart(1000.0f);
    for (int i = 1; i <= 1100; ++i) Reading(0.01, 0.2 * i + 0.1, 1000 + i);
    EXPECT_TRUE(Capture.wrapped);
    EXPECT_EQ(CapturedCount(), kCaptureSamples);
    // The 1100th sample sits at index 99, the oldest kept (the 101st) at 100.
    EXPECT_EQ(Capture.next, 100);
    EXPECT_EQ(Capture.position[99], 2100);
    EXPECT_EQ(Capture.position[100], 1101);
}

}  // namespace
