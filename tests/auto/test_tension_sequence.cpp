// Automatic mode on the tension tester, on the simulated controller inside
// the program and its virtual clock: every section of the script pulls one
// fiber to its break at the section's rate, the simulated rig mounting a
// fresh fiber for each; on a real tester the person is asked to mount each
// fiber and may stop there; a test refused before the pull counts as a
// failed break.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "auto/AutoModeState.h"
#include "auto/AutoScript.h"
#include "auto/AutoSequence.h"
#include "data/DataFile.h"
#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "data/HeadlessDataFileWindows.h"
#include "hw/Motor.h"
#include "loadcell/LoadAdc.h"
#include "mechanics/Fiber.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "program/WritableProgramGlobals.h"
#include "support/ScVirtualFixture.h"
#include "support/TensileSetUp.h"
#include "tension/Servo.h"
#include "tension/TensionAnalysis.h"

namespace {

class TensionRunView : public AutoSequenceView {
public:
    void RefreshSetupPanel() override {}
    void UpdateStatusBar() override {}
    void EnterRunningState() override {}
    void LeaveRunningState() override { ++left; }
    void RunEnded() override {}
    void BreakStarting() override { starts << AutoModeStatusText(); }
    void BreakRecorded(const QString& row) override { rows << row; }
    void ProblemStopped(const QString& text) override { problem = text; }
    QStringList starts, rows;
    QString problem;
    int left = 0;
};

// Two rates of stress, two loops.
const char* const kTwoRates =
    "AutoLoops 2\r\n"
    "ALL\r\n"
    "ExptType 1\r\n"
    "PreloadType 0\r\n"
    "BREAK\r\n"
    "ExptStressRate 50\r\n"
    "BREAK\r\n"
    "ExptStressRate 400\r\n";

class TensionSequenceTest : public ScVirtualFixture {
protected:
    void SetUp() override {
        const ControllerConfig config = Config(RigMode::Tensile, 23);
        SetUpAs(ProgramKind::Kortel, config);
        LoadParameters();
        ASSERT_TRUE(DriveCountingFromZero());
        ASSERT_TRUE(CalibrateFromTruth(config.rig.cells[0], 64));
        InitFiber(false);
        InitDatasheet();
        Data.Windows = &headlessWindows;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(file2grd(dir.filePath("tension.dat")));
        WritableProgramGlobals().Simulated = true;
        Param.AutoLoopCount = 1;
        Param.AutoIndex = 1;
        Param.AutoMaxErrorCount = 1;
        Param.WaitBeforeBreak = 0;
        SetSectionName();
    }
    void TearDown() override {
        svoStop();
        ScVirtualFixture::TearDown();
    }
    AutoRunEnd Run(const QString& script) {
        Param.AutoScript = script;
        AutoMode.AutoModeRunning = true;
        return RunAutoSequence(view);
    }
    std::vector<TensileBreak> RigBreaks() {
        return Sim([](ControllerModel& m) { return m.Rig().TensileBreaks(); });
    }
    int Mounted() {
        return Sim([](ControllerModel& m) { return m.Rig().SpecimensMounted(); });
    }

    QTemporaryDir dir;
    HeadlessDataFileWindows headlessWindows;
    TensionRunView view;
};

// Four tests in the script's order, each on a fresh fiber at its section's
// rate, each breaking once and reported without a question; the carriage
// ends at the load position and the counters start over.
TEST_F(TensionSequenceTest, EachSectionPullsAFreshFiberToItsBreakAtTheSectionsRate) {
    dialogs.Expect("Automatic mode finished succesfully.");
    EXPECT_EQ(Run(kTwoRates), AutoRunEnd::Completed) << dialogs.Transcript().toStdString();
    EXPECT_EQ(view.starts, QStringList({"AUTOMATIC MODE ON: LOOP 1/2, BREAK 1",
                                        "AUTOMATIC MODE ON: LOOP 1/2, BREAK 2",
                                        "AUTOMATIC MODE ON: LOOP 2/2, BREAK 1",
                                        "AUTOMATIC MODE ON: LOOP 2/2, BREAK 2"}));
    const std::vector<TensileBreak> breaks = RigBreaks();
    ASSERT_EQ(breaks.size(), 4u);
    EXPECT_EQ(Mounted(), 4);
    for (size_t i = 0; i < breaks.size(); ++i)
        EXPECT_EQ(breaks[i].specimen, int(i) + 1);
    ASSERT_EQ(view.rows.size(), 4);
    // The rows the view was given are the grid's last four, as the data
    // file holds them.
    const DatasheetGrid& grid = Data.grdResults;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(view.rows[i], grid.RowCells(grid.Rows() - 4 + i).mid(1).join(u','));
    // The fast tests break sooner after their pull began than the slow ones.
    EXPECT_GT(breaks[0].moveSeconds, 4 * breaks[1].moveSeconds);
    EXPECT_GT(breaks[2].moveSeconds, 4 * breaks[3].moveSeconds);
    // The last test's realised rate is its section's.
    EXPECT_NEAR(TensionResult.rates.stressRate, 400, 0.05 * 400);
    EXPECT_EQ(Motor.MotorPosition, 0);
    EXPECT_EQ(Param.AutoLoopCount, 1);
    EXPECT_EQ(Param.AutoIndex, 1);
    EXPECT_FALSE(AutoMode.AutoModeRunning);
}

// On a real tester the person mounts every fiber when asked; Cancel stops
// the run there, as the stop button would, with the counters at that test.
TEST_F(TensionSequenceTest, ARealTesterAsksForEachFiberAndCancelStopsTheRunThere) {
    WritableProgramGlobals().Simulated = false;
    dialogs.Expect("MOUNT THE NEXT FIBER", Mb::Ok);
    dialogs.Expect("MOUNT THE NEXT FIBER", Mb::Cancel);
    EXPECT_EQ(Run(kTwoRates), AutoRunEnd::Stopped) << dialogs.Transcript().toStdString();
    EXPECT_TRUE(dialogs.Last().text.startsWith(
        "Mount the next fiber in the grips for loop 1 of 2, BREAK 2."));
    EXPECT_EQ(RigBreaks().size(), 1u);
    EXPECT_EQ(view.rows.size(), 1);
    EXPECT_EQ(Param.AutoLoopCount, 1);
    EXPECT_EQ(Param.AutoIndex, 2);
    EXPECT_FALSE(AutoMode.AutoModeRunning);
    EXPECT_EQ(view.left, 1);
}

// A test the run refuses before pulling (the load cell not calibrated)
// is a failed break: with one error allowed the run stops on it as a
// problem, saying why, and nothing was pulled.
TEST_F(TensionSequenceTest, ATestRefusedBeforeThePullIsAFailedBreak) {
    LoadCell.Records[0] = CalibrationRecord{};
    dialogs.Expect("THE LOAD CELL IS NOT CALIBRATED");
    EXPECT_EQ(Run(kTwoRates), AutoRunEnd::Problem) << dialogs.Transcript().toStdString();
    EXPECT_EQ(view.problem,
              "Loop 1 of 2, BREAK 1: pulling the fiber to its break failed: the test was "
              "refused before the fiber was pulled (error 1 of 1)");
    EXPECT_TRUE(RigBreaks().empty());
    EXPECT_TRUE(view.rows.isEmpty());
    EXPECT_EQ(Param.AutoIndex, 1);
}

}  // namespace
