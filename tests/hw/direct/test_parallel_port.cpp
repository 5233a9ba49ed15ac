/*
 * Tests the direct-drive parallel-port layer against a recording port that logs each driver call,
 * read and write. It covers opening the driver, finding printer ports and their registers, the
 * bytes and watch masks PrepareMove derives from direction, sense and current, how one input
 * reading is classified, the step pulse with its speaker click, and step pacing on an absolute
 * schedule. Each test runs on the fixture's simulated clock with LPT1 at 0x378, so the control
 * register is 0x37A throughout. Tests call PrepareMove first, since it sets the bytes, masks and
 * break-edge state that ClassifyInputs and EmitStep then use.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "program/WritableProgramGlobals.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "seams/PortIo.h"
#include "params/Parameters.h"
#include "support/ProgramFixture.h"
#include "support/RecordingPortIo.h"

namespace {

using namespace ParallelPort;

// Routes port I/O to the recording port and sets LPT1's base before SetPortAddresses, so the
// status and control registers (base + 1 and base + 2) are known before any test writes.
class ParallelPortTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Svc().portIo = &port;
        ApTimer::Initialise();
        ParPort.LPTBase[1] = 0x378;
        Param.LPTnum = 1;
        SetPortAddresses();
    }
    RecordingPortIo port;
};

// HW32Device1 is always tried first and HW32Device0 only if it fails; "Hard on" follows only a
// successful open, and with neither device both names are tried and the handle stays 0.
TEST_F(ParallelPortTest, OpensTheDriverUnderEitherDeviceName) {
    struct Case {
        QStringList active;
        bool opened;
        QStringList calls;
    } cases[] = {
        {{"HW32Device1"}, true, {"Open HW32Device1", "Hard on"}},
        {{"HW32Device0"}, true, {"Open HW32Device1", "Open HW32Device0", "Hard on"}},
        {{}, false, {"Open HW32Device1", "Open HW32Device0"}},
    };
    // Open state and the call log are reset per case, so an earlier successful open cannot make a
    // later case pass.
    for (const Case& c : cases) {
        port.calls.clear();
        port.activeDevices = c.active;
        ParPort.HW32Open = false;
        ParPort.HW32Handle = 0;
        EXPECT_EQ(OpenPortDriver(), c.opened);
        EXPECT_EQ(ParPort.HW32Open, c.opened);
        EXPECT_EQ(ParPort.HW32Handle, c.opened ? 7 : 0);
        EXPECT_EQ(port.calls, c.calls);
    }
    port.activeDevices = {"HW32Device1"};
    ASSERT_TRUE(OpenPortDriver());
    ClosePortDriver();
    EXPECT_FALSE(ParPort.HW32Open);
    EXPECT_EQ(ParPort.HW32Handle, 0);
    EXPECT_EQ(port.calls.last(), "Close");
}

TEST_F(ParallelPortTest, DiscoversPortsAndSetsTheChosenPortsRegisters) {
    // A zero entry still counts as a port, so three bases give NumLPTPorts 3, and every port is
    // selected and released in turn.
    port.bases = {0x378, 0, 0x278};
    ParPort.LPTBase.fill(0x999);
    DiscoverPrinterPorts();
    EXPECT_EQ(ParPort.NumLPTPorts, 3);
    EXPECT_EQ(ParPort.LPTBase[1], 0x378u);
    EXPECT_EQ(ParPort.LPTBase[2], 0u);
    EXPECT_EQ(ParPort.LPTBase[3], 0x278u);
    EXPECT_EQ(ParPort.LPTBase[4], 0u);  // the whole table is cleared first
    EXPECT_EQ(port.calls, QStringList({"Select 1", "Release 1", "Select 2", "Release 2", "Select 3",
                                       "Release 3"}));

    // Port 3's base 0x278 gives status 0x279 and control 0x27A.
    Param.LPTnum = 3;
    SetPortAddresses();
    EXPECT_EQ(ParPort.BasePort, 0x278u);
    EXPECT_EQ(ParPort.StatusPort, 0x279);
    EXPECT_EQ(ParPort.ControlPort, 0x27A);

    Param.LPTnum = 0;  // none chosen: the registers stay
    SetPortAddresses();
    EXPECT_EQ(ParPort.ControlPort, 0x27A);

    // A port number without a port must not point at addresses 1 and 2.
    Param.LPTnum = 2;
    SetPortAddresses();
    EXPECT_EQ(ParPort.StatusPort, 0);
    EXPECT_EQ(ParPort.ControlPort, 0);
}

// Read from the table: bit 3 is set for closing (and for no move) and flipped by ReverseSense; bit
// 0 joins A and B only when the rate is at least HiCurrRate (10 yes, 9.99 no); and B is A with bit
// 1 added.
TEST_F(ParallelPortTest, OutputBytesFollowDirectionSenseAndCurrent) {
    struct Case {
        bool reverseSense;
        int32_t target;  // from position 100
        double rate;     // HiCurrRate is 10
        uint8_t idle, a, b;
    } cases[] = {
        {false, 50, 100, 0x08, 0x09, 0x0B},  // closing
        {false, 150, 5, 0x00, 0x00, 0x02},   // opening, low current
        {false, 100, 5, 0x08, 0x08, 0x0A},   // no move counts as closing
        {true, 50, 10, 0x00, 0x01, 0x03},    // rate exactly at HiCurrRate
        {true, 150, 9.99, 0x08, 0x08, 0x0A},
    };
    Param.HiCurrRate = 10;
    for (const Case& c : cases) {
        Param.ReverseSense = c.reverseSense;
        PrepareMove(100, c.target, c.rate, 0);
        EXPECT_EQ(ParPort.IdleByte, c.idle) << c.reverseSense << " " << c.target;
        EXPECT_EQ(ParPort.StepByteA, c.a) << c.reverseSense << " " << c.target;
        EXPECT_EQ(ParPort.StepByteB, c.b) << c.reverseSense << " " << c.target;
    }
}

TEST_F(ParallelPortTest, WatchedInputsDependOnDirectionSenseAndProgramType) {
    struct Case {
        bool bendTester;
        bool skipLimits;
        bool reverseSense;
        int32_t target;  // from position 0
        uint8_t stopMask;
        uint8_t mask, pattern;
    } cases[] = {
        {true, false, false, -10, 0x14, 0xD8,
         0x58},  // closing: closed limit, contact, Disable, break
        {true, false, true, -10, 0x14, 0xE8, 0x68},  // reversed sense watches bit 5
        {true, false, false, -10, 0x00, 0x90, 0x10},
        {true, false, false, 10, 0x14, 0x60, 0x60},   // opening: open limit and break only
        {true, true, true, 10, 0x04, 0x50, 0x50},     // a bend tester always watches limits
        {false, true, false, -10, 0x14, 0x00, 0x00},  // no limits, no contact, no break
        {false, false, false, 10, 0x14, 0x20, 0x20},
    };
    // InitMotorIO picks bend tester or not and whether limits are skipped. With the stop mask at
    // 0x00 instead of 0x14, only 0x90 of the closing mask 0xD8 stays watched.
    for (const Case& c : cases) {
        InitMotorIO(c.bendTester, c.skipLimits);
        Param.ReverseSense = c.reverseSense;
        PrepareMove(0, c.target, 100, c.stopMask);
        EXPECT_EQ(ParPort.WatchMask, c.mask) << c.bendTester << c.reverseSense << c.target;
        EXPECT_EQ(ParPort.WatchPattern, c.pattern) << c.bendTester << c.reverseSense << c.target;
    }
}

TEST_F(ParallelPortTest, ClassifiesOneReadingWithAndWithoutReverseSense) {
    // Readings while closing a bend tester with the stop mask 0x14. Quiet:
    // Disable, both limits and break high (1), contact open (0).
    struct Case {
        bool reverseSense;
        uint8_t reading;
        MoveResult result;
    } cases[] = {
        {false, 0x78, ResultNone},      {false, 0xF8, ResultContact},
        {false, 0xE8, ResultContact},    // contact wins over the limit
        {false, 0x68, ResultHardLimit},  // closed limit low
        {false, 0x58, ResultNone},       // open limit is not watched while closing
        {false, 0x38, ResultBreak},     {false, 0x70, ResultNone},  // only Disable changed
        {false, 0x50, ResultNotSafe},   // Disable with an unwatched limit low
        {true, 0x58, ResultHardLimit},  // reversed: bit 5 is the limit ahead
        {true, 0x68, ResultNone},       {true, 0x60, ResultNotSafe},
        {true, 0xF8, ResultContact},
    };
    // PrepareMove runs again for each case because ReverseSense changes which limit bit is watched
    // while closing.
    InitMotorIO(true);
    for (const Case& c : cases) {
        Param.ReverseSense = c.reverseSense;
        PrepareMove(0, -100, 100, 0x14);
        EXPECT_EQ(ClassifyInputs(c.reading), c.result)
            << "sense " << c.reverseSense << " reading " << int(c.reading);
    }
}

TEST_F(ParallelPortTest, OneBreakPerLowPulseOfTheBreakLine) {
    InitMotorIO(true);
    PrepareMove(0, -100, 100, 0x04);
    const uint8_t high = 0x78, low = 0x38;
    const uint8_t readings[] = {high, low, low, low, high, high, low, high, low};
    // A break (3, as ResultBreak compares here) is reported only on a reading where the line goes
    // from high to low. Further low readings give 0 until a high one re-arms it: nine readings
    // give three breaks.
    const uint8_t expected[] = {0, 3, 0, 0, 0, 0, 3, 0, 3};
    for (size_t i = 0; i < std::size(readings); ++i)
        EXPECT_EQ(int(ClassifyInputs(readings[i])), expected[i]) << "reading " << i;

    // Each move starts with the line expected high again.
    PrepareMove(0, -100, 100, 0x04);
    // PrepareMove clears BreakEdge, so a low line left from the last move does not suppress the
    // first break of the next.
    EXPECT_FALSE(ParPort.BreakEdge);
    EXPECT_EQ(ClassifyInputs(high), ResultNone);
    EXPECT_EQ(ClassifyInputs(low), ResultBreak);
}

TEST_F(ParallelPortTest, OneStepWritesPulseThenIdleAndClicksWhenNoisy) {
    Param.HiCurrRate = 1000;
    Param.ReverseSense = false;
    PrepareMove(0, -5, 100, 0);  // closing: direction bit set
    // EmitStep writes StepByteB and then IdleByte to the control port (0x0A, 0x08 while closing at
    // low current). When Noisy it then writes the speaker: from 0x03 the first click gives 0x00
    // and the next 0x02, so bit 1 alternates each step and bit 0 stays cleared.
    port.speaker = 0x03;
    Param.Noisy = true;
    EmitStep();
    using W = RecordingPortIo::Write;
    EXPECT_EQ(port.writes, (std::vector<W>{{0x37A, 0x0A}, {0x37A, 0x08}, {kSpeakerPort, 0x00}}));
    port.writes.clear();
    EmitStep();  // the next click raises bit 1 again
    EXPECT_EQ(port.writes.back(), (W{kSpeakerPort, 0x02}));

    port.writes.clear();
    Param.Noisy = false;
    EmitStep();
    EXPECT_EQ(port.writes, (std::vector<W>{{0x37A, 0x0A}, {0x37A, 0x08}}));

    port.writes.clear();
    WriteIdle();
    EXPECT_EQ(port.writes, (std::vector<W>{{0x37A, 0x08}}));
}

TEST_F(ParallelPortTest, WithoutTheApparatusNothingIsWrittenOrRead) {
    WritableProgramGlobals().Connected = false;
    PrepareMove(0, -5, 100, 0);
    EXPECT_EQ(ParPort.IdleByte | ParPort.StepByteA | ParPort.StepByteB, 0);
    EmitStep();
    WriteIdle();
    InitMotorIO(true);
    // With Connected false, PrepareMove zeroes every output byte, ReadInputs gives no value, and
    // the port sees neither a write nor a read.
    EXPECT_FALSE(ReadInputs().has_value());
    EXPECT_TRUE(port.writes.empty());
    EXPECT_EQ(port.reads, 0);
}

TEST_F(ParallelPortTest, ConnectedFalseWithRabbitIsReportedAndTheProgramGoesOn) {
    WritableProgramGlobals().Connected = false;
    WritableProgramGlobals().Rabbit = true;
    EXPECT_EQ(PrepareMove(0, 5, 100, 0), PortSetup::ConnectedRabbitConflict);
    EXPECT_EQ(PortSetupText(PortSetup::ConnectedRabbitConflict),
              "Error: Can not have Connected False and Rabbit True");
    EXPECT_EQ(ParPort.StepByteB, 0);
    // The conflict still leaves a prepared move for target 5 (Forward) with zero output bytes.
    EXPECT_TRUE(ParPort.Forward);
    // Without the controller switch, no wiring is simply no output.
    WritableProgramGlobals().Rabbit = false;
    EXPECT_EQ(PrepareMove(0, 5, 100, 0), PortSetup::Ready);
    EXPECT_EQ(PortSetupText(PortSetup::Ready), "");
    // Neither call shows a dialog; the conflict reaches the caller only as the returned value and
    // its text.
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
}

TEST_F(ParallelPortTest, InitialisingReadsTheStepRateLimitsSpeedAndSilencesTheSpeaker) {
    Motor.MotorPosition = 1234;
    settings.values["BIVANE Direct/DirectMaxStepRate"] = "1500";
    Param.MicronsPerStep = 2;
    Param.ExptSpeed = 5000;
    port.speaker = 0xFF;
    InitMotorIO(true);
    EXPECT_EQ(Param.MaxStepRate, 1500);
    // ExptSpeed is capped at MaxStepRate times MicronsPerStep: 1500 × 2 = 3000, below the 5000
    // asked. The speaker byte 0xFF is written as 0xFC, clearing bits 0 and 1, before the control
    // port goes to 0x00.
    EXPECT_EQ(Param.ExptSpeed, 3000);
    EXPECT_EQ(Motor.MotorPosition, 0);
    EXPECT_EQ(Motor.TravelLimit, 200000);
    EXPECT_TRUE(ParPort.MaxStepRateSwitch);
    EXPECT_EQ(ParPort.OutputMask, 0x06);
    EXPECT_EQ(ParPort.InputMask, 0x78);
    EXPECT_EQ(ParPort.InputBits, (std::array<uint8_t, 8>{0, 0, 0, 8, 16, 32, 64, 0}));
    EXPECT_EQ(ParPort.SpeakerValue, 0xFC);
    using W = RecordingPortIo::Write;
    EXPECT_EQ(port.writes, (std::vector<W>{{kSpeakerPort, 0xFC}, {0x37A, 0x00}}));
}

TEST_F(ParallelPortTest, StoredStepRateThatIsNotAPositiveNumberKeepsTheCurrentOne) {
    // Zero, negative, non-numeric and empty stored values all leave the rate at 2000.
    for (const char* stored : {"0", "-5", "fast", ""}) {
        Param.MaxStepRate = 2000;
        settings.values["BIVANE Direct/DirectMaxStepRate"] = stored;
        InitMotorIO(true);
        EXPECT_EQ(Param.MaxStepRate, 2000) << stored;
    }
}

TEST_F(ParallelPortTest, PullLengthTypesMayRunAtTwiceTheStepRate) {
    StartAs(ProgramKind::Mavek);
    Svc().portIo = &port;
    Param.MaxStepRate = 1000;
    Param.MicronsPerStep = 1;
    Param.ExptSpeed = 2500;
    InitMotorIO(false);
    // For this program type the cap doubles: 1000 × 1 × 2 = 2000, below the 2500 asked.
    EXPECT_EQ(Param.ExptSpeed, 2000);
}

class StepPacingTest : public ParallelPortTest {
protected:
    // Runs `steps` steps the way a move does and returns when each was made.
    std::vector<int64_t> RunSteps(double rate, int steps, int delayAfterStep = -1,
                                  double delaySeconds = 0) {
        // Each time is taken when StepIsDue first holds, before EmitStep; the optional delay
        // advances the clock after a chosen step to simulate the program being held up.
        std::vector<int64_t> times;
        StartStepSchedule(rate);
        for (int i = 1; i <= steps; ++i) {
            ScheduleNextStep();
            while (!StepIsDue()) {
            }
            times.push_back(clock.Peek());
            EmitStep();
            if (i == delayAfterStep)
                clock.AdvanceSeconds(delaySeconds);
        }
        return times;
    }
};

TEST_F(StepPacingTest, StepsComeNoCloserThanTheMinimumInterval) {
    Param.MaxStepRate = 1000;
    const std::vector<int64_t> times = RunSteps(5000, 20);
    // With MaxStepRate 1000 a 5000 steps/s request is held to 0.7 ms between steps, 70% of the 1
    // ms period of the maximum rate.
    const int64_t minimum = 700'000;  // 0.7 ms at 1 GHz
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], minimum) << i;
        EXPECT_LE(times[i] - times[i - 1], minimum + 10'000) << i;  // a few clock reads
    }
}

TEST_F(StepPacingTest, LateStepsAreCaughtUpOnTheAbsoluteSchedule) {
    Param.MaxStepRate = 1000;
    const int64_t start = clock.Peek();
    // 500 steps/s: one every 2 ms; after step 3 the program is held up 10 ms.
    const std::vector<int64_t> times = RunSteps(500, 14, 3, 0.010);
    // Trace: steps 1 to 3 at 2, 4 and 6 ms; the clock then jumps to 16 ms, so step 4 goes at once
    // and steps 5 to 10 follow 0.7 ms apart (16.7 … 20.2 ms), all still behind schedule. Step 11
    // is due at 22 ms, later than 20.9, so from there the 2 ms schedule holds.
    const int64_t period = 2'000'000;
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(times[i - 1] - start, i * period, 10'000) << i;
    // Steps 4 on are late: they follow each other at the minimum interval ...
    for (int i = 5; i <= 8; ++i) EXPECT_NEAR(times[i - 1] - times[i - 2], 700'000, 10'000) << i;
    // ... until the schedule is met again, and keep to it from there.
    for (int i = 12; i <= 14; ++i) EXPECT_NEAR(times[i - 1] - start, i * period, 10'000) << i;
}

TEST_F(StepPacingTest, RateZeroOnlyWatches) {
    StartStepSchedule(0);
    ScheduleNextStep();
    // At rate 0 no step ever falls due, even a day later, so a move can only watch its lines.
    clock.AdvanceSeconds(24 * 3600);
    EXPECT_FALSE(StepIsDue());
}

}  // namespace
