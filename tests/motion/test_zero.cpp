// Finding position 0 on the simulated rig: the run to faceplate contact with
// its slower and slower approach, the closed-limit zero of the capstan
// testers, the repeatable contact, and the zero window's commands.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "motion/Motion.h"
#include "motion/ZeroPosition.h"
#include "params/Parameters.h"
#include "sim/SimulatedPortIo.h"
#include "support/DirectDriveFixture.h"
#include "support/ProgramFixture.h"

namespace {

class ZeroTest : public RigDriveFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        StartRig(config);
    }
    BendRig& Rig() { return port->Rig(); }
    // The rig's truth: steps the motor is past the faceplates' first touch.
    int32_t PastContact() { return config.contactPosition - Rig().TruePosition(); }

    BendRigConfig config;
};

class RecordingReadout : public ContactReadout {
public:
    void Clear() override { positions.clear(), ++clears; }
    void Add(int32_t position) override { positions.push_back(position); }
    std::vector<int32_t> positions;
    int clears = 0;
};

TEST_F(ZeroTest, RunToZeroMakesTheFaceplateContactPositionZero) {
    dialogs.Expect("ZERO POSITION INDICATOR");
    EXPECT_TRUE(RunToZero());
    EXPECT_EQ(dialogs.Last().text, "Zero stepper motor drive");
    EXPECT_EQ(dialogs.Last().style, Mb::Exclamation);
    EXPECT_EQ(Motor.MotorPosition, 0);
    EXPECT_TRUE(Motor.ZeroValid);
    EXPECT_EQ(PastContact(), 0);
    // The final approach is a tenth of the fastest rate.
    EXPECT_DOUBLE_EQ(Motion.Request.rate, 600);
}

TEST_F(ZeroTest, ABouncingContactIsApproachedAgainAtAQuarterOfTheRate) {
    // The fast run's touch and the first two slow touches bounce open.
    Rig().RequestContactBounce(3);
    dialogs.Expect("ZERO POSITION INDICATOR");
    EXPECT_TRUE(RunToZero());
    EXPECT_DOUBLE_EQ(Motion.Request.rate, 6000.0 / 10 / 4 / 4);
    // The contact is made where the zero was set.
    const std::optional<uint8_t> inputs = TheDrive().ReadInputs();
    ASSERT_TRUE(inputs);
    EXPECT_TRUE(*inputs & 0x80);
}

TEST_F(ZeroTest, NoContactBeforeTheTargetLeavesTheZeroUnset) {
    Rig().SetDisable(true);  // the contact sensor is off with the Disable switch
    Param.MaxStepRate = 6000;
    dialogs.Expect("CONTACT NOT FOUND");
    EXPECT_EQ(RunToFaceplateContact(Motor.MotorPosition - 3000), MoveResult::TargetReached);
    EXPECT_EQ(dialogs.Last().text, "Faceplate contact not found");
    EXPECT_FALSE(Motor.ZeroValid);
}

TEST_F(ZeroTest, TheClosedLimitZeroEndsFiveHundredStepsOffTheLimit) {
    // A capstan tester watches no faceplate contact.
    TheDrive().InitMotorIO(false, false);
    ASSERT_TRUE(MoveToClosedLimitAndZero());
    EXPECT_EQ(Motor.MotorPosition, 0);
    const int32_t limit = config.contactPosition - config.closedLimitPastContact;
    EXPECT_EQ(Rig().TruePosition() - limit, 500);
}

TEST_F(ZeroTest, AClosedLimitNeverFoundIsOfferedAgainThenGivenUp) {
    TheDrive().InitMotorIO(false, false);
    Rig().SetLimitFault(RigLimit::Closed, LimitFault::StuckInactive);
    dialogs.Expect("CLOSED LIMIT NOT FOUND", Mb::Yes);
    dialogs.Expect("CLOSED LIMIT NOT FOUND", Mb::No);
    dialogs.Expect("ZERO POSITION NOT VALID");
    EXPECT_FALSE(MoveToClosedLimitAndZero());
    EXPECT_EQ(dialogs.Last().text, "Did not find closed limit");
    EXPECT_EQ(dialogs.Last().style, Mb::Critical);
}

TEST(AgreedContact, TwoEqualAndNoneMoreThanAStepApart) {
    struct Case {
        int32_t p1, p2, p3, good;
    };
    const Case cases[] = {
        {1200, 1201, 1200, 1200},        {1200, 1200, 1200, 1200},
        {1201, 1200, 1200, 1200},        {1200, 1201, 1202, kNoGoodZero},
        {1200, 1200, 1202, kNoGoodZero}, {1199, 1201, 1200, kNoGoodZero},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AgreedContact(c.p1, c.p2, c.p3), c.good) << c.p1 << " " << c.p2 << " " << c.p3;
}

TEST_F(ZeroTest, AGoodZeroIsTheRepeatedContactAndEndsAway) {
    // The program counts from the contact, as after a zero.
    Motor.MotorPosition = -PastContact();
    RecordingReadout readout;
    const std::optional<int32_t> good = GetGoodZero(Motor.MotorPosition, &readout);
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 0);
    EXPECT_EQ(readout.positions, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(readout.clears, 1);
    EXPECT_EQ(Motor.MotorPosition, 12000);
}

TEST_F(ZeroTest, AStopInTheMovingWindowEndsTheGoodZeroMeasurement) {
    Motor.MotorPosition = -PastContact();
    services.pump.At(clock.Peek() + int64_t(0.5e9), [] { StopRequest(); });
    RecordingReadout readout;
    dialogs.Expect("MOTION INTERRUPTED");
    EXPECT_FALSE(GetGoodZero(Motor.MotorPosition, &readout));
    EXPECT_TRUE(readout.positions.empty());
}

TEST_F(ZeroTest, SetPositionTakesTheUsersStepsWithinTheTravel) {
    dialogs.ExpectInput("SET POSITION", "1234");
    EXPECT_TRUE(SetPositionByUser());
    EXPECT_EQ(Motor.MotorPosition, 1234);
    EXPECT_TRUE(Motor.ZeroValid);
}

TEST_F(ZeroTest, LeavingWithoutAZeroAsksAndCancelChoosesToQuit) {
    dialogs.Expect("POSITIONS NOT YET SYNCHRONIZED", Mb::Retry);
    EXPECT_EQ(AskToLeaveZeroWindow(), ZeroWindowExit::TryAgain);
    EXPECT_EQ(dialogs.Last().text,
              "The motor position MUST be synchronized with the program. \r\n"
              "Do you want to try again (Retry) or quit the program (Cancel)?");
    EXPECT_EQ(dialogs.Last().style, Mb::RetryCancel | Mb::Critical);
    dialogs.Expect("POSITIONS NOT YET SYNCHRONIZED", Mb::Cancel);
    // Ending the program is the window's to do; here it only comes back as the choice.
    EXPECT_EQ(AskToLeaveZeroWindow(), ZeroWindowExit::QuitProgram);
    Motor.ZeroValid = true;
    EXPECT_EQ(AskToLeaveZeroWindow(), ZeroWindowExit::Leave);
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

}  // namespace
