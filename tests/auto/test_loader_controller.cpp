// The automatic fiber loader through the System Controller: the simulated
// controller on a pseudo-terminal receives "w" and the coil byte in two
// upper-case hex digits, and its loader turns; without the controller found
// nothing goes out at all.

#include <gtest/gtest.h>

#include "auto/AutoModeState.h"
#include "auto/Loader.h"
#include "hw/Drive.h"
#include "support/ScPtyFixture.h"

namespace {

class LoaderControllerTest : public ScPtyFixture {
protected:
    void SetUp() override {
        ScPtyFixture::SetUp();
        Connect();
        ConnectDrive();
    }
    int LoaderWrites() {
        return Sim([](ControllerModel& m) { return m.Loader().Writes(); });
    }
    int HalfSteps(int motor) {
        return Sim([motor](ControllerModel& m) { return m.Loader().HalfSteps(motor); });
    }
};

TEST_F(LoaderControllerTest, CoilBytesGoOutAsWAndTwoHexDigitsAndTurnTheLoader) {
    RabbitGlobals.Found = true;
    LoaderInit(false);
    EXPECT_EQ(LoaderWrites(), 3);
    int32_t steps = 10;
    int16_t period = 1;
    LoaderJog(steps, period, kLoaderMotor2);
    // Ten steps from phase 1 downward end at phase 7 (pattern 1) on motor 2.
    EXPECT_EQ(Sim([](ControllerModel& m) { return m.LoaderByte(); }), 0x10);
    EXPECT_EQ(HalfSteps(2), 20);
    EXPECT_EQ(HalfSteps(1), 0);

    Param.SlackenLength = 5;  // 12 steps
    AutoMode.AutoModeRunning = true;
    LoaderSlacken();
    AutoMode.AutoModeRunning = false;
    EXPECT_EQ(HalfSteps(1), 24);
    // The slacken's last step on motor 1 (pattern 4, motor 2 still at 1),
    // then both released in one write.
    EXPECT_TRUE(server->Received().endsWith("w14\rw00\r")) << server->Received().toStdString();
    EXPECT_EQ(LoaderWrites(), 3 + 10 + 12 + 1);
    EXPECT_EQ(Sim([](ControllerModel& m) { return m.Loader().LostSteps(1); }), 0);
}

TEST_F(LoaderControllerTest, NothingIsSentWhenTheControllerWasNotFound) {
    RabbitGlobals.Found = false;
    LoaderInit(false);
    int32_t steps = -5;
    int16_t period = 1;
    LoaderJog(steps, period, kLoaderBothMotors);
    LoaderReleaseBoth();
    EXPECT_EQ(LoaderWrites(), 0);
    EXPECT_FALSE(server->Received().contains('w')) << server->Received().toStdString();
    EXPECT_EQ(steps, 5);
}

}  // namespace
