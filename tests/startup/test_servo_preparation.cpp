// Start-up of a tension tester with its controller found: after the load
// cell, the servo is prepared (factor 1 sent, its state reset) whatever the
// stored experiment type, so a stored static test never stops the start.

#include <gtest/gtest.h>

#include "startup/ApparatusConnection.h"
#include "support/QuietWindows.h"
#include "support/ScPtyFixture.h"
#include "tension/Servo.h"

namespace {

class ServoPreparationTest : public ScPtyFixture {};

TEST_F(ServoPreparationTest, StartUpPreparesTheServoWhateverTheStoredExperimentType) {
    for (const int32_t type : {3, 1}) {
        SCOPED_TRACE(type);
        StartAs(ProgramKind::Kortel);
        Svc().clock = &steady;
        ApTimer::Initialise();
        StartSimulator(Config(RigMode::Tensile, 1));
        Param.COMnum = 3;
        Param.ExptType = type;
        // What a run left behind.
        Servo.Running = true;
        Servo.SpeedFactor = 2.5;
        Servo.StepCount = 40;
        QuietWindows windows;
        EXPECT_NO_THROW(ConnectToApparatus(windows));
        EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
        EXPECT_TRUE(RabbitGlobals.Found);
        ASSERT_TRUE(RabbitStuff::ReadStatus());  // a round trip: what was sent has been taken
        EXPECT_TRUE(server->Received().contains("v3F800000"));
        EXPECT_FALSE(Servo.Running);
        EXPECT_EQ(Servo.SpeedFactor, 1);
        EXPECT_EQ(Servo.StepCount, 0);
        EXPECT_EQ(Param.ExptType, type);
    }
}

}  // namespace
