// The main window's move commands on the simulated bend rig: the load
// position and Go to, and what the person is told when they cannot get there.

#include <gtest/gtest.h>

#include <memory>

#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "motion/Motion.h"
#include "motion/MoveCommands.h"
#include "params/Parameters.h"
#include "sim/SimulatedPortIo.h"
#include "support/DirectDriveFixture.h"
#include "support/ProgramFixture.h"

namespace {

class MoveCommandsTest : public RigDriveFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        StartRig();
    }

    // Position 0 at faceplate contact.
    void ZeroAtContact() {
        ASSERT_EQ(Move(-200000, 5000, kStopWatchDisable, 0, "Zero"), MoveResult::Contact);
        Motor.MotorPosition = 0;
    }

};

// A fine lead screw puts the load position past the travel limit: the load
// command is refused with the target named, and the motor stays where it is.
TEST_F(MoveCommandsTest, TheLoadPositionBeyondTheTravelLimitIsRefused) {
    Param.MicronsPerStep = 0.05;
    Param.LoadGap = 20;
    ASSERT_EQ(LoadPositionSteps(), 400000);
    const int64_t steps = port->Rig().StepsTaken();
    dialogs.Expect("BEYOND TRAVEL LIMIT");
    LoadFibers();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.Last().style, Mb::Exclamation);
    EXPECT_TRUE(dialogs.Last().text.startsWith(
        "The target of 400000 steps lies beyond the travel limit of 200000 steps"));
    EXPECT_EQ(Motion.Result, MoveResult::NotSafe);
    EXPECT_EQ(Motor.MotorPosition, 0);
    EXPECT_EQ(port->Rig().StepsTaken(), steps);
}

TEST_F(MoveCommandsTest, GoToIntoFaceplateContactStopsThereAndSaysSo) {
    ZeroAtContact();
    dialogs.ExpectInput("GO TO POSITION", "-50");
    dialogs.Expect("CONTACT DETECTED");
    EXPECT_TRUE(GoToPosition());
    EXPECT_EQ(Motion.Result, MoveResult::Contact);
    EXPECT_EQ(dialogs.Last().text, "Faceplates in unexpected contact");
    EXPECT_EQ(dialogs.Last().style, Mb::Exclamation);
    EXPECT_GT(Motor.MotorPosition, -50);  // short of the target
    // A Go to that stays open of contact reaches its target untold.
    dialogs.ExpectInput("GO TO POSITION", "500");
    EXPECT_TRUE(GoToPosition());
    EXPECT_EQ(Motion.Result, MoveResult::TargetReached);
    EXPECT_EQ(Motor.MotorPosition, 500);
    EXPECT_EQ(dialogs.shown.size(), 3u);
}

}  // namespace
