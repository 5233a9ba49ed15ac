// The servo: speed commands, the PID step, its limits, the restarts below
// the minimum load, refusals, and what the information box shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ServoFixture.h"
#include "params/Utilities.h"

using ServoTest = ServoFixture;

namespace {

std::string Fixed(double value, int width, int decimals) {
    return FormatFixed(value, width, decimals).toStdString();
}

}  // namespace

TEST_F(ServoTest, SpeedFactorCommandsCarryTheInverseFactor) {
    Param.ExptStressRate = 0;  // the ramp stays at its start: the error is set by the load alone
    ASSERT_EQ(svoInit(100, Now(10)), ServoRefusal::None);
    Servo.Kp = 1;
    Servo.Ki = 0;
    Servo.Kd = 0;
    const double target = RampLoad(0);
    EXPECT_EQ(Poll(1.1, target), ServoStep::Stepped);      // u = 0: factor 1
    EXPECT_EQ(Poll(1.1, target - 1), ServoStep::Stepped);  // u = 1: factor 2
    EXPECT_EQ(Poll(1.1, target - 3), ServoStep::Stepped);  // u = 3: 8, held at 3
    ASSERT_EQ(port.commands.size(), 3u);
    EXPECT_EQ(port.commands[0], "v3F800000");
    EXPECT_EQ(port.commands[1], "v3F000000");
    EXPECT_EQ(port.commands[2], "v3EAAAAAB");
}

TEST_F(ServoTest, PidStepsUseTheMeasuredIntervalAndAreLogged) {
    Param.DebugMode = true;
    ASSERT_EQ(svoInit(100, Now(1.0)), ServoRefusal::None);
    // 60 MPa/s: compliance 1.2, interval 0.5 s, Kp 1.2, Ki 2.4, Kd 0.15.
    EXPECT_DOUBLE_EQ(Servo.BaseSpeed, 120);
    const std::string header = "Kp 1.20  Ki 2.40  Kd 0.15  CF 1.20  SI 0.50  Kc 2.00  Pc 1.00";
    ASSERT_FALSE(view.shown.empty());
    EXPECT_EQ(view.shown.back(), "");  // the box is emptied when the servo starts

    EXPECT_EQ(Poll(0.3, 1.0), ServoStep::Idle);  // the interval is not over yet
    // The step comes at the second poll, 0.6 s after the start.
    const double e1 = RampLoad(0.6) - 1.0;
    EXPECT_EQ(Poll(0.3, 1.0), ServoStep::Stepped);
    const double i1 = 0.6 * e1;
    const double d1 = e1 / 0.6;
    const double f1 = std::exp2(1.2 * e1 + 2.4 * i1 + 0.15 * d1);
    ASSERT_GT(f1, 1);
    ASSERT_LT(f1, 3);
    EXPECT_NEAR(Servo.SpeedFactor, f1, 1e-12);
    EXPECT_NEAR(Servo.Speed, 120 * f1, 1e-9);

    // The next poll comes 0.7 s later with the load 0.1 N short of the ramp.
    const double e2 = 0.1;
    const double load2 = RampLoad(1.3) - e2;
    EXPECT_EQ(Poll(0.7, load2), ServoStep::Stepped);
    const double i2 = i1 + 0.7 * e2;
    const double d2 = (e2 - e1) / 0.7;
    const double p = 1.2 * e2, iTerm = 2.4 * i2, dTerm = 0.15 * d2;
    const double f2 = std::clamp(std::exp2(p + iTerm + dTerm), 1.0 / 3, 3.0);
    EXPECT_NEAR(Servo.PTerm, p, 1e-12);
    EXPECT_NEAR(Servo.ITerm, iTerm, 1e-12);
    EXPECT_NEAR(Servo.DTerm, dTerm, 1e-12);
    ASSERT_EQ(port.factors.size(), 2u);
    EXPECT_NEAR(port.factors[1], f2, 1e-12);
    EXPECT_NEAR(ServoSpeed(), 120 * f2, 1e-9);

    const std::string line1 = "Err " + Fixed(-e1, 5, 2) + " (" + Fixed(-e1, 5, 2) + " " +
                              Fixed(-e1, 5, 2) + ") +" + Fixed(f1, 1, 3) + "  P" +
                              Fixed(1.2 * e1, 6, 3) + "  I" + Fixed(2.4 * i1, 6, 3) + "  D" +
                              Fixed(0.15 * d1, 6, 3) + "  1";
    const std::string line2 = "Err " + Fixed(-e2, 5, 2) + " (" + Fixed(-e1, 5, 2) + " " +
                              Fixed(-e2, 5, 2) + ") +" + Fixed(f2, 1, 3) + "  P" + Fixed(p, 6, 3) +
                              "  I" + Fixed(iTerm, 6, 3) + "  D" + Fixed(dTerm, 6, 3) + "  2";
    EXPECT_EQ(view.shown.back(), header + "\r\n" + line1 + "\r\n" + line2 + "\r\n");
}

TEST_F(ServoTest, LogKeepsFiftyStepsAndItsErrorRangeLeavesOutTheFirstTen) {
    Param.DebugMode = true;
    ASSERT_EQ(svoInit(100, Now(1.0)), ServoRefusal::None);
    // A large error at the first steps only.
    for (int step = 1; step <= 60; ++step) {
        const double elapsed = 0.6 * step;
        ASSERT_EQ(Poll(0.6, RampLoad(elapsed) - (step <= 10 ? 2.0 : 0.01)), ServoStep::Stepped);
    }
    const std::string text = view.shown.back();
    int lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 1 + 50);  // the gain line and the last fifty steps
    const std::size_t firstLog = text.find("\r\n") + 2;
    const std::string first = text.substr(firstLog, text.find("\r\n", firstLog) - firstLog);
    EXPECT_TRUE(first.ends_with("  11")) << first;
    // Step 11 shows only its own error in the range: the 2 N of the first
    // ten steps are forgotten.
    EXPECT_NE(first.find("Err " + Fixed(-0.01, 5, 2) + " (" + Fixed(-0.01, 5, 2) + " " +
                         Fixed(-0.01, 5, 2) + ")"),
              std::string::npos)
        << first;
}

TEST_F(ServoTest, NothingIsLoggedOutsideDebugMode) {
    ASSERT_EQ(svoInit(100, Now(1.0)), ServoRefusal::None);
    ASSERT_EQ(Poll(0.6, 0.9), ServoStep::Stepped);
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0], "");
}

TEST_F(ServoTest, IntegralHoldsWhileTheFactorIsAtItsLimit) {
    ASSERT_EQ(svoInit(100, Now(1.0)), ServoRefusal::None);
    // The load stays put while the ramp runs away: the factor goes to 3.
    ASSERT_EQ(Poll(0.6, 1.0), ServoStep::Stepped);
    ASSERT_FALSE(Servo.Clamped);
    const double integralBeforeLimit = Servo.Integral;
    for (int step = 2; step <= 20; ++step) {
        ASSERT_EQ(Poll(0.6, 1.0), ServoStep::Stepped);
        EXPECT_TRUE(Servo.Clamped);
        EXPECT_DOUBLE_EQ(Servo.SpeedFactor, 3);
    }
    EXPECT_DOUBLE_EQ(Servo.Integral, integralBeforeLimit);
    // The load overtakes the ramp: the motor slows at once instead of
    // running at the limit until a wound-up integral has drained.
    ASSERT_EQ(Poll(0.6, RampLoad(0.6 * 21) + 0.5), ServoStep::Stepped);
    EXPECT_LT(Servo.SpeedFactor, 1);
}

TEST_F(ServoTest, CommandedSpeedNeverExceedsMaxStepRate) {
    Param.MaxStepRate = 1000;
    ASSERT_EQ(svoInit(500, Now(1.0)), ServoRefusal::None);
    EXPECT_DOUBLE_EQ(Servo.BaseSpeed, 600);  // 500 x 1.2
    for (int step = 1; step <= 5; ++step) ASSERT_EQ(Poll(0.6, 1.0), ServoStep::Stepped);
    EXPECT_DOUBLE_EQ(ServoSpeed(), 1000);
    EXPECT_NEAR(port.factors.back(), 1000.0 / 600, 1e-12);
    EXPECT_TRUE(Servo.Clamped);

    // A base above the limit starts at the limit.
    ASSERT_EQ(svoInit(900, Now(1.0)), ServoRefusal::None);
    EXPECT_DOUBLE_EQ(Servo.BaseSpeed, 1000);
}

TEST_F(ServoTest, BelowMinServoLoadTheRampRestartsWithoutCompoundingOrSending) {
    ASSERT_EQ(svoInit(100, Now(0.1)), ServoRefusal::None);
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(Poll(0.6, 0.1), ServoStep::Restarted);
        EXPECT_DOUBLE_EQ(Servo.BaseSpeed, 120);
        EXPECT_DOUBLE_EQ(ServoSpeed(), 120);
    }
    EXPECT_TRUE(port.commands.empty());
    // The first interval that starts at the minimum load starts the ramp...
    ASSERT_EQ(Poll(0.6, 0.6), ServoStep::Restarted);
    EXPECT_DOUBLE_EQ(Servo.StartLoad, 0.6);
    EXPECT_EQ(Servo.StartClockMs, controllerMs);
    EXPECT_TRUE(port.commands.empty());
    // ...and the servo steps from the next one on.
    ASSERT_EQ(Poll(0.6, 0.7), ServoStep::Stepped);
    EXPECT_EQ(port.commands.size(), 1u);
    EXPECT_DOUBLE_EQ(Servo.BaseSpeed, 120);
}

TEST_F(ServoTest, StaticUnknownAndSpeedlessRunsAreRefusedQuietly) {
    struct Case {
        int32_t type;
        double nominal;
        ServoRefusal refusal;
        const char* heading;
    };
    const Case cases[] = {
        {3, 100, ServoRefusal::StaticMode, "STATIC TEST NOT AVAILABLE"},
        {7, 100, ServoRefusal::UnexpectedMode, "PROGRAM FAULT"},
        {1, 0, ServoRefusal::NoSpeed, "BAD VALUE"},
        {2, -5, ServoRefusal::NoSpeed, "BAD VALUE"},
        {1, std::nan(""), ServoRefusal::NoSpeed, "BAD VALUE"},
        {0, 0, ServoRefusal::NoSpeed, "BAD VALUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", speed " << c.nominal);
        Param.ExptType = c.type;
        EXPECT_EQ(CheckServoRun(c.nominal), c.refusal);
        EXPECT_EQ(svoInit(c.nominal, Now(1.0)), c.refusal);
        EXPECT_FALSE(Servo.Running);
        EXPECT_EQ(ServoRefusalReport(c.refusal).heading, c.heading);
        EXPECT_EQ(Poll(1.1, 2.0), ServoStep::Idle);
    }
    EXPECT_TRUE(port.commands.empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ServoTest, TooFastCountsTheStoredComplianceFactor) {
    // 5000 steps/s / 1.3 = 3846.2
    EXPECT_EQ(CheckServoRun(3846), ServoRefusal::None);
    EXPECT_EQ(CheckServoRun(3847), ServoRefusal::TooFast);
    EXPECT_EQ(ServoRefusalReport(ServoRefusal::TooFast).heading, "STRESS RATE TOO FAST");
    Param.ExptType = 2;
    EXPECT_EQ(ServoRefusalReport(ServoRefusal::TooFast).text,
              "The requested strain rate is too fast:\r\r"
              "Check that the gauge length is correct or\rdecrease the strain rate.");
    // Constant speed has no servo and no compliance factor.
    Param.ExptType = 0;
    EXPECT_EQ(CheckServoRun(5000), ServoRefusal::None);
    EXPECT_EQ(CheckServoRun(5001), ServoRefusal::TooFast);
    ASSERT_EQ(svoInit(2000, Now(1.0)), ServoRefusal::None);
    EXPECT_FALSE(Servo.Running);
    EXPECT_DOUBLE_EQ(ServoSpeed(), 2000);
}

TEST_F(ServoTest, StoredComplianceFactorIsLeftAlone) {
    Param.ComplianceFactor = 1.7f;
    const auto stored = settings.values;
    for (const float rate : {500.0f, 60.0f, 10.0f, 1.0f}) {
        Param.ExptStressRate = rate;
        ASSERT_EQ(svoInit(100, Now(1.0)), ServoRefusal::None);
    }
    EXPECT_DOUBLE_EQ(Servo.ComplianceFactor, 1.8);  // the slow band's, for this run
    EXPECT_DOUBLE_EQ(Servo.BaseSpeed, 180);
    EXPECT_EQ(Param.ComplianceFactor, 1.7f);
    EXPECT_EQ(settings.values, stored);
}

TEST_F(ServoTest, ExperimentTypeChangedUnderARunningServoIsReported) {
    ASSERT_EQ(svoInit(100, Now(1.0)), ServoRefusal::None);
    ASSERT_EQ(Poll(0.6, 1.0), ServoStep::Stepped);
    const double error = Servo.Error;
    Param.ExptType = 3;
    dialogs.Expect("Static not yet implemented");
    EXPECT_EQ(Poll(0.6, 5.0), ServoStep::Stepped);
    EXPECT_DOUBLE_EQ(Servo.Error, error);  // the step goes on with the last error
    Param.ExptType = 9;
    dialogs.Expect("Bad case in svoCheck()");
    EXPECT_EQ(Poll(0.6, 5.0), ServoStep::Stepped);
    EXPECT_TRUE(dialogs.AllAnswered());
    Param.ExptType = 0;
    EXPECT_EQ(Poll(0.6, 5.0), ServoStep::Idle);
    EXPECT_EQ(port.commands.size(), 3u);
}

TEST_F(ServoTest, PreparingSendsFactorOneAndStopsTheServo) {
    ASSERT_EQ(svoInit(100, Now(1.0)), ServoRefusal::None);
    ASSERT_EQ(Poll(0.6, 1.0), ServoStep::Stepped);
    PrepareServo();
    EXPECT_EQ(port.commands.back(), "v3F800000");
    EXPECT_FALSE(Servo.Running);
    EXPECT_DOUBLE_EQ(Servo.SpeedFactor, 1);
    EXPECT_EQ(Servo.Port, &port);
    EXPECT_EQ(Poll(0.6, 1.0), ServoStep::Idle);
}
