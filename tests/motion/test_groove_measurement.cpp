// The groove-depth measurement on the simulated rig: the window's input
// checks, the sweep over every groove and land with a good zero at each,
// the relative results in the clipboard, and a Stop that is confirmed.

#include <gtest/gtest.h>

#include <memory>

#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "motion/GrooveMeasurement.h"
#include "motion/Motion.h"
#include "motion/ZeroPosition.h"
#include "params/Parameters.h"
#include "sim/SimulatedPortIo.h"
#include "support/DirectDriveFixture.h"
#include "support/ProgramFixture.h"

namespace {

// Each test starts with the rig running and the groove-depth window open. The motor position is
// set so that 0 is faceplate contact, and the motor is then moved 200 steps open at 6000 with no
// stop or report bits. If that move falls short, SetUp stops.
class GrooveMeasurementTest : public RigDriveFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        StartRig();
        OpenGrooveDepthWindow();
        // Zeroed, then 200 steps open: where each good zero returns to.
        SetMotorPosition(port->Rig().TruePosition() - port->Rig().Config().contactPosition);
        ASSERT_EQ(Move(200, 6000, 0, 0, "Near"), MoveResult::TargetReached);
    }
};

// Each bad field is refused with its own message. Five counts are accepted, but 7 and 1 are
// refused. The count 1 gets a message of its own rather than the bad-count one.
TEST_F(GrooveMeasurementTest, TheInputsAreCheckedWithTheirMessages) {
    struct Case {
        const char* serial;
        const char* spacing;
        const char* count;
        const char* message;
    };
    const Case cases[] = {
        {"", "100", "10", "Need a serial number"},
        {"FP-7", "wide", "10", "None numeric groove spacing"},
        {"FP-7", "100", "ten", "None numeric # grooves"},
        {"FP-7", "100", "7", "Bad number of grooves"},
        {"FP-7", "100", "1", "Single groove faceplates not yet implemented"},
    };
    for (const Case& c : cases) {
        // The expected box is queued before the call, so the scripted dialogs can match the
        // message that the check shows.
        dialogs.Expect(c.message);
        EXPECT_FALSE(CheckGrooveInputs(c.serial, c.spacing, c.count)) << c.message;
    }
    for (const char* count : {"2", "10", "12", "30", "40"})
        EXPECT_TRUE(CheckGrooveInputs("FP-7", "100", count)) << count;
    // Otherwise valid inputs now raise the same-serial question, because LastSerial already holds
    // the serial being entered. Answering No makes the check fail.
    Groove.LastSerial = "FP-7";
    dialogs.Expect("Same serial number as last time. OK?", Mb::No);
    EXPECT_FALSE(CheckGrooveInputs("FP-7", "100", "2"));
}

TEST(GrooveResults, AreRelativeToTheShallowestPlusOneHundred) {
    const GrooveSweep sweep{"FP-7", 100, 2};
    // Worked example: the depths are 5, 3 and 7, so the shallowest (3) is written as 100. Then 5
    // becomes 102 and 7 becomes 104. The lateral positions -50, 0 and 50 are copied as they are,
    // the rows are numbered from 1, and each row ends in \r\n.
    const QString text = GrooveResultsText(sweep, {{-50, 5}, {0, 3}, {50, 7}});
    EXPECT_TRUE(text.endsWith("1\t-50\t102\r\n2\t0\t100\r\n3\t50\t104\r\n")) << text.toStdString();
    EXPECT_TRUE(text.startsWith("Serial number\tFP-7\r\n"));
}

TEST_F(GrooveMeasurementTest, TheSweepTakesAGoodZeroAtEveryGrooveAndLand) {
    const int32_t start = Motor.MotorPosition;
    dialogs.Expect("Results are in the clipboard");
    MeasureGrooveDepths("FP-7", "100", "2", nullptr);
    // Lands and grooves: -50, 0, 50, 100, 150 loader steps from the first groove.
    const QStringList lines = dialogs.clipboard.split("\r\n", Qt::SkipEmptyParts);
    // The clipboard holds four lines before the rows, then one row for each position. Two grooves
    // at spacing 100 give five positions.
    ASSERT_EQ(lines.size(), 4 + 5) << dialogs.clipboard.toStdString();
    EXPECT_EQ(lines[4], "1\t-50\t100");
    EXPECT_EQ(lines[8], "5\t150\t100");  // the simulated faceplates are flat
    // The last lateral position stays in Groove.Lateral. The motor position is back where the
    // sweep began, which shows that each zero returned to it.
    EXPECT_EQ(Groove.Lateral, 150);
    EXPECT_EQ(Motor.MotorPosition, start);
    EXPECT_EQ(Groove.LastSerial, "FP-7");
}

TEST_F(GrooveMeasurementTest, AConfirmedStopEndsTheSweepWithWhatWasMeasured) {
    Groove.StopRequested = false;
    // Three seconds into the sweep on the program's clock, the pump raises the stop flag. The
    // confirmation box is answered Yes, and the results are still copied.
    services.pump.At(clock.Peek() + int64_t(3e9), [] { Groove.StopRequested = true; });
    dialogs.Expect("Interrupt measurement?", Mb::Yes).Expect("Results are in the clipboard");
    MeasureGrooveDepths("FP-8", "100", "10", nullptr);
    // The four lines before the rows are subtracted. Two grooves gave five positions, so ten
    // grooves give 21 at full length. A count from 1 to 20 shows the sweep stopped early but kept
    // what it had measured.
    const int measured = int(dialogs.clipboard.split("\r\n", Qt::SkipEmptyParts).size()) - 4;
    EXPECT_GE(measured, 1);
    EXPECT_LT(measured, 21);
}

}  // namespace
