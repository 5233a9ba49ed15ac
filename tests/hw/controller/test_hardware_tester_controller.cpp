// The hardware window's logic when the System Controller drives the lines:
// outputs go out with "W", inputs come back with "R", and closing hands the
// position back.

#include <gtest/gtest.h>

#include "startup/ApparatusConnection.h"
#include "hw/HardwareTester.h"
#include "hw/Motor.h"
#include "support/ScPtyFixture.h"

namespace {

class ControllerTesterTest : public ScPtyFixture {
protected:
    void SetUp() override {
        ScPtyFixture::SetUp();
        Connect();
        RabbitGlobals.Found = true;
    }
};

TEST_F(ControllerTesterTest, OutputsGoOutWithWAndInputsComeBackWithR) {
    HardwareTester tester;
    tester.SetSlider(6);
    tester.SelectOption(5);  // bit 4: a line the controller has
    EXPECT_EQ(Sim([](ControllerModel& m) { return m.OutputByte(); }), 0);
    tester.Tick();
    EXPECT_EQ(Sim([](ControllerModel& m) { return m.OutputByte(); }), 0x10);
    EXPECT_EQ(tester.OutputLabels()[3], "High");

    tester.SetSlider(0);
    tester.Tick();  // below the toggle period: the inputs are read
    const int input = Sim([](ControllerModel& m) { return m.InputByte(); });
    EXPECT_EQ(tester.InputLabel(HardwareTester::kOpen), HighLow(input & 0x20));
}

TEST_F(ControllerTesterTest, ClosingSendsTheIdleByteAndTheStepsMade) {
    Motor.MotorPosition = 100;
    HardwareTester tester;
    tester.SetSlider(6);
    tester.SelectOption(1);
    for (int i = 0; i < 6; ++i) tester.Tick();  // three step pulses
    EXPECT_EQ(Motor.MotorPosition, 103);
    tester.Stop();
    EXPECT_EQ(Sim([](ControllerModel& m) { return m.OutputByte(); }), 0);
    EXPECT_EQ(Sim([](ControllerModel& m) { return m.Counter(); }), 103);
    EXPECT_EQ(Motor.MotorPosition, 103);
}

TEST_F(ControllerTesterTest, AKeptPositionIsOfferedAtStartUp) {
    RabbitStuff::SetPosition(2500);
    for (int answer : {Mb::Yes, Mb::No}) {
        Motor.ZeroValid = false;
        dialogs.Expect("The position recovered from the System Controller is 2500", answer);
        RecoverPosition();
        EXPECT_EQ(dialogs.Last().text,
                  "The position recovered from the System Controller is 2500\r\n"
                  "Do you want to accept this value?");
        EXPECT_EQ(Motor.ZeroValid, answer == Mb::Yes);
        EXPECT_EQ(Motor.MotorPosition, answer == Mb::Yes ? 2500 : 0);
        // The controller counts from the program's position again ("s" has no
        // reply: a status exchange makes sure it has arrived).
        EXPECT_EQ(RabbitStuff::ReadStatus()->position, Motor.MotorPosition);
        EXPECT_EQ(Sim([](ControllerModel& m) { return m.Counter(); }), Motor.MotorPosition);
        RabbitStuff::SetPosition(2500);
    }
}

}  // namespace
