// The bend test through the System Controller on a pseudo-terminal, in real
// time: zero at the faceplates' contact read from the controller's inputs,
// load, break two fibers, and rows whose times come from the controller's
// own milliseconds of each break.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "seams/Services.h"
#include "data/DataFile.h"
#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "data/HeadlessDataFileWindows.h"
#include "hw/Drive.h"
#include "hw/Motor.h"
#include "hw/controller/RabbitStuff.h"
#include "motion/MoveCommands.h"
#include "motion/RunToBreak.h"
#include "motion/ZeroPosition.h"
#include "params/ParameterTable.h"
#include "support/ScPtyFixture.h"

namespace {

class ControllerRunToBreakTest : public ScPtyFixture {
protected:
    void SetUp() override {
        ScPtyFixture::SetUp();
        LoadParameters();
        Connect();
        RabbitGlobals.Found = true;
        ConnectDrive();
        TheDrive().InitMotorIO(true, false);
        Param.MaxStepRate = 6000;
        Param.Noisy = false;
        InitDatasheet();
        Data.Windows = &headlessWindows;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(file2grd(dir.filePath("controller.dat")));
    }

    QTemporaryDir dir;
    HeadlessDataFileWindows headlessWindows;
};

TEST_F(ControllerRunToBreakTest, ZeroLoadAndBreakTwoFibersWithTheControllersBreakTimes) {
    dialogs.Expect("ZERO POSITION INDICATOR");
    ASSERT_TRUE(RunToZero());
    // The controller counts from the contact too: its rig touches at 0.
    EXPECT_EQ(TheDrive().ReadPosition(), std::optional<int32_t>(0));
    EXPECT_NEAR(Sim([](ControllerModel& m) { return m.Counter(); }), 0, 2);

    Param.TestingCount = 2;
    Param.ExptSpeed = 4000;  // below the half-speed start of fast moves
    LoadFibers();
    ASSERT_EQ(Motor.MotorPosition, LoadPositionSteps());
    dialogs.Expect("REPORT RESULTS", Mb::Yes);
    const int firstRow = Data.grdResults.Rows();
    RunToBreak();
    EXPECT_EQ(dialogs.Last().text, "2 breaks detected\r\nReport results?");
    ASSERT_EQ(Data.grdResults.Rows(), firstRow + 2);

    // Each row at the position and time the controller recorded the break.
    const int32_t start = BreakRun.StartPos;
    double lastSeconds = 0;
    for (int i = 1; i <= 2; ++i) {
        const QStringList cells = Data.grdResults.RowCells(firstRow + i - 1).mid(1);
        const int32_t p = Motor.BreakTable[size_t(i)].position;
        EXPECT_LT(p, start);
        EXPECT_EQ(cells[2], QString::number(i));
        // The time to failure: the controller's clock from the move's start,
        // which at a constant speed is the travel over the speed.
        const double seconds = cells[10].toDouble();
        EXPECT_GE(seconds, lastSeconds);
        EXPECT_NEAR(seconds, (start - p) * Param.MicronsPerStep / Param.ExptSpeed, 0.05);
        lastSeconds = seconds;
    }
    const QByteArray file = [this] {
        QFile f(dir.filePath("controller.dat"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_EQ(file.count("\r\n"), 3);  // the heading and the two rows
}

}  // namespace
