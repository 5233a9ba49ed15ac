// Faults the simulated bend rig makes on request, met the way the program
// meets them: the loader feeding through the port's data register, moves
// through the direct drive.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "auto/AutoModeState.h"
#include "auto/Loader.h"
#include "hw/ApTimer.h"
#include "hw/direct/DirectDrive.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "params/Parameters.h"
#include "sim/SimulatedPortIo.h"
#include "support/DirectDriveFixture.h"
#include "support/ProgramFixture.h"

namespace {

constexpr uint8_t kLimitLines = ParallelPort::LineOpen | ParallelPort::LineClose;

class RigFaultsTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ApTimer::Initialise();
        Param.MaxStepRate = 6000;
        Param.Noisy = false;
    }

    void Connect(BendRigConfig config = {}) {
        port = std::make_unique<SimulatedPortIo>(clock, std::move(config));
        ASSERT_TRUE(ConnectDirectDrive(*port));
        LoaderInit(false);
        LoaderTakeStoredInsert();
    }

    MoveProgress Run(MoveRequest request) {
        EXPECT_TRUE(drive.StartMove(request));
        MoveProgress progress;
        do progress = drive.Advance();
        while (!IsFinal(progress.result));
        drive.FinishMove();
        return progress;
    }

    // Closes to contact, calls it 0, and opens to `gap` µm.
    void ZeroAndOpenTo(int32_t gap) {
        ASSERT_EQ(Run({-200000, 5000, kStopWatchDisable, 0}).result, MoveResult::Contact);
        Motor.MotorPosition = 0;
        ASSERT_EQ(Run({gap, 5000, 0, 0}).result, MoveResult::TargetReached);
    }

    // A loader operation as automatic mode runs it.
    void Running(void (*operation)()) {
        AutoMode.AutoModeRunning = true;
        operation();
        AutoMode.AutoModeRunning = false;
    }

    BendRig& Rig() { return port->Rig(); }
    LoaderModel& Model() { return port->Loader(); }
    std::unique_ptr<SimulatedPortIo> port;
    DirectDrive drive;
};

BendRigConfig LoaderOnly() {
    BendRigConfig config;
    config.fibersPerLoad = [] { return 0; };  // nobody at the apparatus
    return config;
}

TEST_F(RigFaultsTest, AMissedFeedLeavesNoFiberAndTheRunReachesItsTarget) {
    Connect(LoaderOnly());
    ZeroAndOpenTo(6000);
    Rig().RequestMissedFeeds(1);
    Running(LoaderFeed);
    EXPECT_EQ(Model().FiberStage(), LoaderModel::Stage::Inserted);
    EXPECT_EQ(Model().Inserts(), 1);
    EXPECT_EQ(Rig().Fibers().Count(), 0);
    EXPECT_EQ(Rig().MissedFeedsPending(), 0);
    // Close to well past any fiber's breaking point: nothing to break.
    const MoveRequest runToBreak{400, 1000, kStopOnBreak, 1};
    EXPECT_EQ(Run(runToBreak).result, MoveResult::TargetReached);
    EXPECT_TRUE(Rig().Breaks().empty());

    // The fault was for one feed: the next puts a fiber in, and it breaks.
    ASSERT_EQ(Run({6000, 5000, 0, 0}).result, MoveResult::TargetReached);
    Running(LoaderWithdraw);
    Running(LoaderFeed);
    EXPECT_EQ(Model().Inserts(), 2);
    EXPECT_EQ(Rig().Fibers().Intact(), 1);
    EXPECT_EQ(Run(runToBreak).result, MoveResult::Break);
    EXPECT_EQ(Rig().Breaks().size(), 1u);
}

TEST_F(RigFaultsTest, AMissedFeedKeepsTheFibersAfterItThoseOfTheSeed) {
    // The same seed with and without the fault: the fiber of the second feed
    // is the same fiber.
    double strengths[2] = {};
    for (int missed : {0, 1}) {
        Connect(LoaderOnly());
        Rig().RequestMissedFeeds(missed);
        for (int feed = 0; feed < 2; ++feed) {
            Running(LoaderFeed);
            if (feed == 0)
                Running(LoaderWithdraw);
        }
        ASSERT_EQ(Rig().Fibers().Count(), 1) << missed;
        strengths[missed] = Rig().Fibers().InertStrength(0);
    }
    EXPECT_EQ(strengths[0], strengths[1]);
}

TEST_F(RigFaultsTest, UnbreakableFibersSurviveClosingToContactWhereOrdinaryOnesBreak) {
    struct Case {
        const char* what;
        int operatorLoads;  // fibers the operator puts in; 0: the loader puts in one
        int unbreakable;
        int breaks;
    } cases[] = {
        {"the operator's ordinary fiber", 1, 0, 1},
        {"the operator's unbreakable fiber", 1, 1, 0},
        {"the loader's unbreakable fiber", 0, 1, 0},
        {"two unbreakable of three", 3, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BendRigConfig config;
        config.fibersPerLoad = [loads = c.operatorLoads] { return loads; };
        Connect(config);
        Rig().RequestUnbreakableFibers(c.unbreakable);
        ZeroAndOpenTo(6000);
        if (c.operatorLoads == 0)
            Running(LoaderFeed);
        const int fibers = Rig().Fibers().Count();
        ASSERT_EQ(fibers, std::max(c.operatorLoads, 1));
        EXPECT_EQ(Rig().UnbreakableFibersPending(), 0);

        const MoveProgress closed = Run({-200000, 1000, kStopOnBreak, int16_t(fibers)});
        EXPECT_EQ(closed.result, c.breaks == fibers ? MoveResult::Break : MoveResult::Contact);
        EXPECT_EQ(int(Rig().Breaks().size()), c.breaks);
        if (c.breaks < fibers) {
            EXPECT_TRUE(std::isinf(Rig().Stress()));  // the faceplates touch
            clock.AdvanceSeconds(3600);
            EXPECT_EQ(port->GetPortByte(SimulatedPortIo::kStatus) & ParallelPort::LineBreak,
                      ParallelPort::LineBreak);  // no break pulse: line high
            EXPECT_EQ(Rig().Fibers().Intact(), fibers - c.breaks);
        }
    }
}

TEST_F(RigFaultsTest, LocalControlComesMidMoveAndTheDriveIgnoresStepsFromThen) {
    struct Case {
        const char* what;
        int32_t steps;
        double seconds;
        int32_t taken;  // steps the drive obeyed
        int32_t tolerance;
        // A change on time may come at the very write of a step, which the
        // program then counts and the drive ignores.
        int32_t stepsIgnored;
    } cases[] = {
        {"after 500 steps", 500, 0, 500, 0, 0},
        {"after half a second at 1000 steps/s", 0, 0.5, 500, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connect();
        if (c.steps > 0)
            Rig().RequestLocalControlAfterSteps(c.steps);
        else
            Rig().RequestLocalControlAfterSeconds(c.seconds);
        EXPECT_TRUE(Rig().LocalControlChangePending());
        EXPECT_EQ(port->GetPortByte(SimulatedPortIo::kStatus) & kLimitLines, kLimitLines);  // both high
        Motor.MotorPosition = 0;
        const int32_t start = Rig().TruePosition();
        // Both limit lines low at once: to the direct drive, a hard limit.
        EXPECT_EQ(Run({3000, 1000, 0, 0}).result, MoveResult::HardLimit);
        EXPECT_TRUE(Rig().LocalControl());
        EXPECT_FALSE(Rig().LocalControlChangePending());
        EXPECT_NEAR(Rig().TruePosition() - start, c.taken, c.tolerance);
        const int32_t ignored = Motor.MotorPosition - (Rig().TruePosition() - start);
        EXPECT_GE(ignored, 0);
        EXPECT_LE(ignored, c.stepsIgnored);
        EXPECT_EQ(port->GetPortByte(SimulatedPortIo::kStatus) & kLimitLines, 0);

        const int32_t stopped = Rig().TruePosition();
        for (int i = 0; i < 10; ++i) {
            port->SetPortByte(SimulatedPortIo::kControl, 0x0A);
            port->SetPortByte(SimulatedPortIo::kControl, 0x08);
        }
        EXPECT_EQ(Rig().TruePosition(), stopped);
    }
}

TEST_F(RigFaultsTest, AChangeBackToRemoteComesOnTimeAndCancelledRequestsNeverCome) {
    Connect();
    Rig().SetLocalControl(true);
    Rig().RequestLocalControlAfterSeconds(1, false);
    clock.AdvanceSeconds(0.9);
    EXPECT_EQ(port->GetPortByte(SimulatedPortIo::kStatus) & kLimitLines, 0);
    EXPECT_NEAR(Rig().LocalControlSecondsLeft(), 0.1, 1e-3);
    clock.AdvanceSeconds(0.2);
    EXPECT_EQ(port->GetPortByte(SimulatedPortIo::kStatus) & kLimitLines, kLimitLines);
    EXPECT_FALSE(Rig().LocalControl());

    Rig().RequestMissedFeeds(2);
    Rig().RequestUnbreakableFibers(3);
    Rig().RequestLocalControlAfterSteps(5);
    EXPECT_EQ(Rig().LocalControlStepsLeft(), 5);
    Rig().ClearFaultRequests();
    EXPECT_EQ(Rig().MissedFeedsPending(), 0);
    EXPECT_EQ(Rig().UnbreakableFibersPending(), 0);
    EXPECT_FALSE(Rig().LocalControlChangePending());
    Motor.MotorPosition = 0;
    EXPECT_EQ(Run({100, 1000, 0, 0}).result, MoveResult::TargetReached);
    EXPECT_FALSE(Rig().LocalControl());
}

}  // namespace
