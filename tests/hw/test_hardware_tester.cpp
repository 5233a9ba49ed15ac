/*
 * Runs the hardware tester on the simulated parallel-port rig and checks what each tick reports.
 * SetUp brings the port up in a fixed order: it loads the parameters, installs the simulated port
 * in the services, starts the timer and the port driver, finds the printer ports, chooses LPT1,
 * sets its addresses and readies the motor outputs. Ticks moves the fixture's virtual clock on by
 * 50 ms before each Tick. It returns every tick's result, so the tests can count toggles, input
 * reads, sounds and input changes.
 */
#include <gtest/gtest.h>

#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/HardwareTester.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "sim/SimulatedPortIo.h"
#include "support/ProgramFixture.h"

namespace {

// The hardware window's logic on the simulated rig, port LPT1 chosen.
class HardwareTesterTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        LoadParameters();
        Svc().portIo = &port;
        ApTimer::Initialise();
        ParallelPort::OpenPortDriver();
        ParallelPort::DiscoverPrinterPorts();
        // The port number is chosen before SetPortAddresses runs. The no-port test clears both the
        // number and the status address after SetUp.
        Param.LPTnum = 1;
        ParallelPort::SetPortAddresses();
        ParallelPort::InitMotorIO(true);
    }
    // Runs timer ticks, 50 ms apart.
    std::vector<TesterTick> Ticks(HardwareTester& tester, int count) {
        std::vector<TesterTick> ticks;
        for (int i = 0; i < count; ++i) {
            clock.AdvanceSeconds(0.05);
            ticks.push_back(tester.Tick());
        }
        return ticks;
    }
    SimulatedPortIo port{clock, BendRigConfig{}};
};

TEST_F(HardwareTesterTest, StepOptionsMoveTheMotorOneStepPerPulseEitherWay) {
    HardwareTester tester;
    tester.SetSlider(6);  // a toggle every tick
    const int32_t rigStart = port.Rig().TruePosition();
    tester.SelectOption(1);
    // At slider 6 every tick toggles the step line and two toggles make one pulse, so 20 ticks
    // give 10 steps forward.
    Ticks(tester, 20);  // 10 pulses
    EXPECT_EQ(Motor.MotorPosition, 10);
    EXPECT_EQ(port.Rig().TruePosition(), rigStart + 10);

    tester.SelectOption(2);
    // Option 2 steps the other way: 8 ticks are 4 pulses back, and 10 − 4 = 6. The rig's true
    // position agrees with the motor's own count.
    Ticks(tester, 8);  // 4 pulses the other way
    EXPECT_EQ(Motor.MotorPosition, 6);
    EXPECT_EQ(port.Rig().TruePosition(), rigStart + 6);
    tester.Stop();
    // Stopping leaves the control lines at the port's idle byte.
    EXPECT_EQ(port.Rig().Control(), ParPort.IdleByte);
}

TEST_F(HardwareTesterTest, TheSliderSetsHowOftenTogglesComeAndInputsAreReadBetween) {
    for (int slider : {0, 3, 5}) {
        HardwareTester tester;
        tester.SetSlider(slider);
        tester.SelectOption(4);
        // Runs seven toggle periods of 7 − slider ticks each. Slider 0 gives 49 ticks with 7
        // toggles and 42 reads; slider 5 gives 14 ticks with 7 toggles and 7 reads.
        const auto ticks = Ticks(tester, 7 * (7 - slider));
        int toggles = 0, reads = 0;
        for (const TesterTick& t : ticks) {
            toggles += t.toggled;
            reads += t.inputsRead;
            // Each tick either toggles or reads the inputs, never both and never neither.
            EXPECT_NE(t.toggled, t.inputsRead);
        }
        EXPECT_EQ(toggles, 7) << "slider " << slider;
        EXPECT_EQ(reads, 7 * (7 - slider) - 7);
    }
}

TEST_F(HardwareTesterTest, TogglesSoundHighAndLowAndShowTheOutputs) {
    HardwareTester tester;
    tester.SetSlider(6);
    tester.SelectOption(4);  // high current
    EXPECT_EQ(tester.OutputLabels()[2], "Low");
    // Option 4 sounds each edge. The first toggle plays HIGH.WAV and shows output 2 as High, and
    // the next toggle plays LOW.WAV.
    EXPECT_EQ(Ticks(tester, 1)[0].sound, "HIGH.WAV");
    EXPECT_EQ(tester.OutputLabels()[2], "High");
    EXPECT_EQ(Ticks(tester, 1)[0].sound, "LOW.WAV");
    tester.SelectOption(0);
    EXPECT_EQ(Ticks(tester, 1)[0].sound, "");
    // Option 0 is silent and puts every output label back to low.
    EXPECT_EQ(tester.OutputLabels(), (std::array<QString, 4>{"Step Low", "Low", "Low", "Low"}));
}

TEST_F(HardwareTesterTest, InputsShowTheRigsLinesAndAChangeIsHeard) {
    HardwareTester tester;
    // An input shows "..." until a tick has read it.
    EXPECT_EQ(tester.InputLabel(HardwareTester::kOpen), "...");
    Ticks(tester, 1);
    EXPECT_EQ(tester.InputLabel(HardwareTester::kOpen), "Low");
    EXPECT_EQ(tester.InputLabel(HardwareTester::kClose), "Low");
    port.Rig().SetLocalControl(true);  // both limit lines go low: shown High
    const TesterTick changed = Ticks(tester, 1)[0];
    EXPECT_TRUE(changed.inputsChanged);
    EXPECT_EQ(tester.InputLabel(HardwareTester::kOpen), "High");
    EXPECT_EQ(tester.InputLabel(HardwareTester::kClose), "High");
    // inputsChanged is set only on the tick that first sees the new value.
    EXPECT_FALSE(Ticks(tester, 1)[0].inputsChanged);
}

TEST_F(HardwareTesterTest, WithNoPortChosenNothingIsRead) {
    Param.LPTnum = 0;
    ParPort.StatusPort = 0;
    HardwareTester tester;
    // With no port number and no status address, ticks read nothing and the contact label keeps
    // its unread "...".
    EXPECT_FALSE(Ticks(tester, 3)[0].inputsRead);
    EXPECT_EQ(tester.InputLabel(HardwareTester::kContact), "...");
}

}  // namespace
