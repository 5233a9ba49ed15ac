// The System Controller drive's moves against the simulated controller on a
// pseudo-terminal: the half-speed start, polling, the operator's pause, and
// stop requests.

#include <gtest/gtest.h>

#include "hw/controller/ControllerDrive.h"
#include "hw/Motor.h"
#include "support/ScPtyFixture.h"

namespace {

class ControllerDriveTest : public ScPtyFixture {
protected:
    void SetUp() override {
        ScPtyFixture::SetUp();
        Connect();
        RabbitGlobals.Found = true;
        drive.InitMotorIO(true, false);
        ASSERT_TRUE(drive.SetPosition(0));
        Motor.MotorPosition = 0;
    }

    // Slices until the result is final; `onProgress` sees every slice.
    MoveProgress Run(const std::function<void(const MoveProgress&)>& onProgress = {}) {
        MoveProgress progress;
        do {
            progress = drive.Advance();
            if (onProgress)
                onProgress(progress);
        } while (!IsFinal(progress.result));
        return progress;
    }

    double SimRate() {
        return Sim([](ControllerModel& m) { return m.StepRate(); });
    }
    // A command without a reply is on the line when StartMove returns, not
    // yet run by the controller on the other side: wait until the move runs.
    void AwaitMoving() {
        ApTimerRecord limit;
        ApTimer::Start(limit, 2);
        while (!Sim([](ControllerModel& m) { return m.Moving(); }) && !ApTimer::Expired(limit))
            ApTimer::WaitMs(1);
        ASSERT_TRUE(Sim([](ControllerModel& m) { return m.Moving(); }));
    }

    ControllerDrive drive;
};

TEST_F(ControllerDriveTest, AFastMoveStartsAtHalfRateAndGoesToFullRatePastAThousandSteps) {
    ASSERT_TRUE(drive.StartMove({8000, 6000, 0, 0}));
    AwaitMoving();
    EXPECT_DOUBLE_EQ(SimRate(), 3000);
    // "X" goes out on the poll that first sees the move past 1000 steps; the
    // rate is read a poll later, when the controller has surely taken it.
    double rateAfter1000 = 0;
    int pollsPast1000 = 0;
    int32_t lastPosition = 0;
    const MoveProgress end = Run([&](const MoveProgress& p) {
        if (p.position == lastPosition || p.result != MoveResult::Moving)
            return;
        lastPosition = p.position;
        if (p.position > 1000 && ++pollsPast1000 == 2)
            rateAfter1000 = SimRate();
    });
    EXPECT_EQ(end.result, MoveResult::TargetReached);
    EXPECT_EQ(end.position, 8000);
    EXPECT_EQ(Motor.MotorPosition, 8000);
    EXPECT_DOUBLE_EQ(rateAfter1000, 6000);
}

TEST_F(ControllerDriveTest, ASlowMoveKeepsItsRate) {
    ASSERT_TRUE(drive.StartMove({300, 1000, 0, 0}));
    AwaitMoving();
    EXPECT_DOUBLE_EQ(SimRate(), 1000);
    EXPECT_EQ(Run().result, MoveResult::TargetReached);
}

TEST_F(ControllerDriveTest, AStopRequestSendsAStopAndTheControllerReportsIt) {
    ASSERT_TRUE(drive.StartMove({100000, 1000, 0, 0}));
    bool asked = false;
    const MoveProgress end = Run([&](const MoveProgress&) {
        if (!asked) {
            asked = true;
            drive.RequestStop();
        }
    });
    EXPECT_EQ(end.result, MoveResult::StoppedByUser);
    EXPECT_FALSE(Sim([](ControllerModel& m) { return m.Moving(); }));
    EXPECT_LT(end.position, 100000);
}

TEST_F(ControllerDriveTest, APauseAtTheApparatusIsReportedAndTheMoveGoesOnWhenResumed) {
    ASSERT_TRUE(drive.StartMove({2000, 1000, 0, 0}));
    AwaitMoving();
    Sim([](ControllerModel& m) {
        m.PressPause();
        return 0;
    });
    int pauses = 0;
    const MoveProgress end = Run([&](const MoveProgress& p) {
        if (p.result == MoveResult::Paused) {
            ++pauses;
            drive.Resume();
        }
    });
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(end.result, MoveResult::TargetReached);
    EXPECT_EQ(end.position, 2000);
}

TEST_F(ControllerDriveTest, WithoutAControllerNothingIsReadOrMoved) {
    RabbitGlobals.Found = false;
    EXPECT_FALSE(drive.ReadInputs().has_value());
    EXPECT_FALSE(drive.ReadPosition().has_value());
    EXPECT_FALSE(drive.WriteLoaderByte(0x5A));
    EXPECT_FALSE(drive.StartMove({100, 1000, 0, 0}));
}

// A controller that stops answering in the middle of a move, once the
// exchange is given up: the move fails as unanswered (which automatic mode
// counts as an error and tries again), not as stopped by the person (which
// would end the run).
TEST_F(ControllerDriveTest, AMoveWhoseControllerStopsAnsweringEndsUnanswered) {
    RabbitGlobals.OnSilence = nullptr;  // gives up at the first trouble
    ASSERT_TRUE(drive.StartMove(MoveRequest{50000, 100, 0, 0}));
    AwaitMoving();
    FaultPlan plan;
    plan.silentReplies = -1;
    Faults(plan);
    EXPECT_EQ(Run().result, MoveResult::NoReply);
}

}  // namespace
