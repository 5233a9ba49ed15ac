// The direct drive's move loop on the simulated bend rig: steps, the lines
// watched between them, breaks counted through a multi-fiber run, stops, and
// a port that cannot be read.

#include <gtest/gtest.h>

#include <memory>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

#include "program/WritableProgramGlobals.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/direct/DirectDrive.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "params/Parameters.h"
#include "platform/SteadyClock.h"
#include "sim/SimulatedPortIo.h"
#include "support/DirectDriveFixture.h"
#include "support/ProgramFixture.h"
#include "support/RecordingPortIo.h"

namespace {

class DirectDriveTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ApTimer::Initialise();
        Param.MaxStepRate = 6000;
        Param.Noisy = false;
    }

    void Connect(BendRigConfig config = {}) {
        port = std::make_unique<SimulatedPortIo>(clock, std::move(config));
        UsePort(*port);
    }
    void UsePort(PortIo& io) { ASSERT_TRUE(ConnectDirectDrive(io)); }

    // Runs a move the way the moving window does: slice by slice, with the
    // screen's turn between slices; `onSlice` stands in for the person.
    MoveProgress Run(MoveRequest request, const std::function<void(int)>& onSlice = {}) {
        EXPECT_TRUE(drive.StartMove(request));
        MoveProgress progress;
        for (int slice = 0;; ++slice) {
            progress = drive.Advance();
            if (IsFinal(progress.result))
                break;
            ++slices;
            if (onSlice)
                onSlice(slice);
        }
        drive.FinishMove();
        return progress;
    }

    BendRig& Rig() { return port->Rig(); }
    std::unique_ptr<SimulatedPortIo> port;
    DirectDrive drive;
    int slices = 0;
};

TEST_F(DirectDriveTest, AMoveToTheCurrentPositionEmitsNoStep) {
    Connect();
    const int64_t steps = Rig().StepsTaken();
    const MoveProgress progress = Run({Motor.MotorPosition, 1000, 0, 0});
    EXPECT_EQ(progress.result, MoveResult::TargetReached);
    EXPECT_EQ(Rig().StepsTaken(), steps);
}

TEST_F(DirectDriveTest, StepsOnScheduleAndGivesTheScreenItsTurnTwentyTimesASecond) {
    Connect();
    const int32_t start = Rig().TruePosition();
    const double t0 = double(clock.Peek()) / 1e9;
    const MoveProgress progress = Run({2000, 1000, 0, 0});  // two seconds' worth
    EXPECT_EQ(progress.result, MoveResult::TargetReached);
    EXPECT_EQ(progress.position, 2000);
    EXPECT_EQ(Rig().TruePosition() - start, 2000);
    EXPECT_NEAR(double(clock.Peek()) / 1e9 - t0, 2.0, 0.01);
    EXPECT_NEAR(slices, 40, 1);
    // Back to idle after the move.
    EXPECT_EQ(Rig().Control(), ParPort.IdleByte);
}

TEST_F(DirectDriveTest, ClosingStopsAtContactAndBreaksAreCountedUntilTheLastFiber) {
    BendRigConfig config;
    config.fibersPerLoad = [] { return int(Param.TestingCount); };
    Connect(config);
    ASSERT_EQ(Run({-200000, 5000, kStopWatchDisable, 0}).result, MoveResult::Contact);
    EXPECT_EQ(Rig().TruePosition(), config.contactPosition);
    Motor.MotorPosition = 0;

    Param.TestingCount = 3;
    ASSERT_EQ(Run({10000, 5000, 0, 0}).result, MoveResult::TargetReached);  // loads 3 fibers
    Motor.BreaksCounted = 0;
    const MoveProgress progress = Run({-200000, 1000, kStopOnBreak, 3});
    EXPECT_EQ(progress.result, MoveResult::Break);
    EXPECT_EQ(progress.breaksCounted, 3);
    ASSERT_EQ(Rig().Breaks().size(), 3u);
    EXPECT_EQ(drive.CollectBreaks(), 3);
    for (int i = 1; i <= 3; ++i) {
        const RigBreak& truth = Rig().Breaks()[size_t(i - 1)];
        const int32_t truePosition = truth.truePosition - config.contactPosition;
        EXPECT_LE(Motor.BreakTable[i].position, truePosition) << i;
        EXPECT_GE(Motor.BreakTable[i].position, truePosition - 3) << i;
        EXPECT_GE(Motor.BreakTable[i].ticks, truth.ticks) << i;
    }
}

// A fiber breaks while the motor waits for its next step; the lines are read
// when that step falls due, before it, so the break is recorded where the
// motor was when it happened, however long the loop idled before.
TEST_F(DirectDriveTest, EveryBreakIsRecordedAtTheRigsTruePosition) {
    BendRigConfig config;
    config.fibersPerLoad = [] { return 1; };
    Connect(config);
    ASSERT_EQ(Run({-200000, 5000, kStopWatchDisable, 0}).result, MoveResult::Contact);
    Motor.MotorPosition = 0;
    for (const double rate : {2000.0, 1000.0, 300.0, 1000.0, 100.0, 2000.0}) {
        SCOPED_TRACE("rate " + std::to_string(rate));
        ASSERT_EQ(Run({10000, 5000, 0, 0}).result, MoveResult::TargetReached);  // loads one
        Rig().ClearBreakLog();
        Motor.BreaksCounted = 0;
        ASSERT_EQ(Run({-200000, rate, kStopOnBreak, 1}).result, MoveResult::Break);
        ASSERT_EQ(Rig().Breaks().size(), 1u);
        EXPECT_EQ(Motor.BreakTable[1].position,
                  Rig().Breaks()[0].truePosition - config.contactPosition);
    }
}

// The table holds 40 breaks; a run of more fibers keeps every one of them.
TEST_F(DirectDriveTest, BreaksBeyondTheFortiethAreCountedAndRecorded) {
    BendRigConfig config;
    config.fibersPerLoad = [] { return int(Param.TestingCount); };
    Connect(config);
    ASSERT_EQ(Run({-200000, 5000, kStopWatchDisable, 0}).result, MoveResult::Contact);
    Motor.MotorPosition = 0;
    Param.TestingCount = 45;
    ASSERT_EQ(Run({10000, 5000, 0, 0}).result, MoveResult::TargetReached);
    Motor.BreaksCounted = 0;
    const MoveProgress progress = Run({-200000, 1000, kStopOnBreak, 45});
    EXPECT_EQ(progress.result, MoveResult::Break);
    ASSERT_EQ(progress.breaksCounted, 45);
    ASSERT_EQ(drive.CollectBreaks(), 45);
    const int32_t lastTrue = Rig().Breaks().back().truePosition - config.contactPosition;
    EXPECT_LE(Motor.BreakTable[45].position, lastTrue);
    EXPECT_GE(Motor.BreakTable[45].position, lastTrue - 3);
    EXPECT_GT(Motor.BreakTable[45].ticks, Motor.BreakTable[44].ticks - 1);
}

TEST_F(DirectDriveTest, AStopRequestEndsTheMoveBeforeTheNextStep) {
    Connect();
    const MoveProgress progress = Run({100000, 1000, 0, 0}, [this](int slice) {
        if (slice == 4)
            drive.RequestStop();
    });
    EXPECT_EQ(progress.result, MoveResult::StoppedByUser);
    // Five slices of 0.05 s at 1000 steps/s; each ends just after a step.
    EXPECT_NEAR(progress.position, 250, 5);
    EXPECT_EQ(Motor.MotorPosition, progress.position);
}

TEST_F(DirectDriveTest, AWaitWithoutStepsWatchesUntilStopped) {
    Connect();
    const int64_t steps = Rig().StepsTaken();
    const MoveProgress progress = Run({-100, 0, kStopOnBreak, 1}, [this](int slice) {
        if (slice == 99)
            drive.RequestStop();
    });
    EXPECT_EQ(progress.result, MoveResult::StoppedByUser);
    EXPECT_EQ(Rig().StepsTaken(), steps);
}

// A port the driver cannot read must never look like a line: an unreadable
// status register used to read 0xFF, which is "contact".
TEST_F(DirectDriveTest, AnUnreadablePortStopsTheMoveAsNotSafeNeverAsContact) {
    struct FailingReads : RecordingPortIo {
        std::optional<uint8_t> ReadPortByte(uint32_t address) override {
            if (address == kSpeakerPort)
                return speaker;
            return std::nullopt;
        }
    } io;
    io.activeDevices = {"HW32Device1"};
    io.bases = {0x378};
    UsePort(io);
    EXPECT_FALSE(drive.ReadInputs().has_value());
    const MoveProgress progress = Run({-1000, 1000, kStopWatchDisable, 0});
    EXPECT_EQ(progress.result, MoveResult::NotSafe);
    EXPECT_EQ(progress.position, 0);  // not a single step blind
}

TEST_F(DirectDriveTest, WithoutTheApparatusAKeyStandsInForALine) {
    Connect();
    WritableProgramGlobals().Connected = false;
    const MoveProgress progress = Run({-1000, 1000, kStopOnBreak, 1}, [this](int slice) {
        if (slice == 1)
            drive.RequestStop(MoveResult::Break);
    });
    EXPECT_EQ(progress.result, MoveResult::Break);
}

}  // namespace

// On a clock that runs by itself the step loop runs on a thread of its own;
// the test's thread plays the window, looking in at each refresh.
class ThreadedDirectDriveTest : public DirectDriveTest {
protected:
    void SetUp() override {
        DirectDriveTest::SetUp();
        Svc().clock = &steady;
        ApTimer::Initialise();
        port = std::make_unique<SimulatedPortIo>(steady, BendRigConfig{});
        UsePort(*port);
    }
    void TearDown() override {
        Svc().clock = &clock;
        DirectDriveTest::TearDown();
    }
    SteadyClock steady;
};

TEST_F(ThreadedDirectDriveTest, AMoveStepsOnItsOwnThreadAndTheProgramKeepsTheRigsCount) {
    const int32_t start = Rig().TruePosition();
    ASSERT_TRUE(drive.StartMove({600, 6000, 0, 0}));
    EXPECT_TRUE(drive.Threaded());
    MoveProgress progress;
    do progress = drive.Advance();
    while (!IsFinal(progress.result));
    drive.FinishMove();
    EXPECT_FALSE(drive.Threaded());
    EXPECT_EQ(progress.result, MoveResult::TargetReached);
    EXPECT_EQ(Motor.MotorPosition, 600);
    const std::lock_guard<std::mutex> hold(port->Bus());
    EXPECT_EQ(Rig().TruePosition() - start, 600);
    EXPECT_EQ(Rig().Control(), ParPort.IdleByte);
}

TEST_F(ThreadedDirectDriveTest, AStopRequestCrossesToTheStepThreadWithinOneRefresh) {
    const int32_t start = Rig().TruePosition();
    ASSERT_TRUE(drive.StartMove({100000, 2000, 0, 0}));
    MoveProgress progress = drive.Advance();
    ASSERT_EQ(progress.result, MoveResult::Moving);
    drive.RequestStop();
    int refreshes = 0;
    do {
        progress = drive.Advance();
        ++refreshes;
    } while (!IsFinal(progress.result));
    drive.FinishMove();
    EXPECT_EQ(progress.result, MoveResult::StoppedByUser);
    EXPECT_EQ(refreshes, 1);
    EXPECT_LT(Motor.MotorPosition, 100000);
    // Not a step lost or added between the loop and the program's count.
    const std::lock_guard<std::mutex> hold(port->Bus());
    EXPECT_EQ(Rig().TruePosition() - start, Motor.MotorPosition);
}

#ifdef __linux__
// During a move the window's thread leaves the step thread a core of its own
// (where there are two or more); afterwards it has all its cores back.
TEST_F(ThreadedDirectDriveTest, TheWindowsThreadLeavesTheStepThreadACoreForTheMoveOnly) {
    auto cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        EXPECT_EQ(pthread_getaffinity_np(pthread_self(), sizeof set, &set), 0);
        return CPU_COUNT(&set);
    };
    const int before = cores();
    ASSERT_TRUE(drive.StartMove({100000, 2000, 0, 0}));
    const int during = cores();
    drive.RequestStop();
    MoveProgress progress;
    do progress = drive.Advance();
    while (!IsFinal(progress.result));
    drive.FinishMove();
    EXPECT_EQ(during, before > 1 ? before - 1 : before);
    EXPECT_EQ(cores(), before);
}
#endif
