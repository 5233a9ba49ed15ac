// Automatic mode on the strip and pullout testers, on the simulated
// controller inside the program and its virtual clock: every section of the
// script strips (or pulls out) one fiber with the section's settings, the
// simulated rig mounting a fresh specimen for each; on a real tester the
// person is asked to mount each fiber and may stop there; a pull refused
// for its speed counts as a failed test, saying why.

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
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "program/WritableProgramGlobals.h"
#include "support/ScVirtualFixture.h"
#include "support/TensileSetUp.h"
#include "tension/StripAnalysis.h"

namespace {

class StripSequenceView : public AutoSequenceView {
public:
    void RefreshSetupPanel() override {}
    void UpdateStatusBar() override {}
    void EnterRunningState() override {}
    void LeaveRunningState() override { ++left; }
    void RunEnded() override {}
    void BreakStarting() override { starts << AutoModeStatusText(); }
    void BreakRecorded(const QString& row) override {
        rows << row;
        // The length the carriage pulled this fiber, from its own record.
        pulledMm.push_back(StripResult.record.positionMm.back());
    }
    void ProblemStopped(const QString& text) override { problem = text; }
    QStringList starts, rows;
    std::vector<double> pulledMm;
    QString problem;
    int left = 0;
};

// Two pull lengths, two loops, at a speed the motor can step.
QString TwoLengths(const QString& section) {
    return QString(
               "AutoLoops 2\r\n"
               "ALL\r\n"
               "ExptSpeed 4000\r\n"
               "%1\r\n"
               "PullLength 20\r\n"
               "%1\r\n"
               "PullLength 14\r\n")
        .arg(section);
}

class StripSequenceTest : public ScVirtualFixture {
protected:
    void StartRig(ProgramKind kind, RigMode mode) {
        const ControllerConfig config = Config(mode, 31);
        SetUpAs(kind, config);
        LoadParameters();
        ASSERT_TRUE(DriveCountingFromZero());
        ASSERT_TRUE(CalibrateFromTruth(config.rig.cells[0], 32));
        InitDatasheet();
        Data.Windows = &headlessWindows;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(file2grd(dir.filePath("strip.dat")));
        WritableProgramGlobals().Simulated = true;
        Param.AutoLoopCount = 1;
        Param.AutoIndex = 1;
        Param.AutoMaxErrorCount = 1;
        SetSectionName();
    }
    void SetUp() override { StartRig(ProgramKind::Mavek, RigMode::Strip); }
    AutoRunEnd Run(const QString& script) {
        Param.AutoScript = script;
        AutoMode.AutoModeRunning = true;
        return RunAutoSequence(view);
    }
    int Mounted() {
        return Sim([](ControllerModel& m) { return m.Rig().SpecimensMounted(); });
    }
    // The grid's last `count` rows as the data file holds them.
    QStringList LastGridRows(int count) {
        const DatasheetGrid& grid = Data.grdResults;
        QStringList rows;
        for (int i = grid.Rows() - count; i < grid.Rows(); ++i)
            rows << grid.RowCells(i).mid(1).join(u',');
        return rows;
    }

    // Four pulls in the script's order, each on a fresh specimen pulled its
    // section's length from the load position, each reported without a
    // question; the carriage ends at the load position and the counters
    // start over.
    void ExpectFourFreshPulls(const QString& section) {
        dialogs.Expect("Automatic mode finished succesfully.");
        EXPECT_EQ(Run(TwoLengths(section)), AutoRunEnd::Completed)
            << dialogs.Transcript().toStdString();
        EXPECT_EQ(view.starts, QStringList({"AUTOMATIC MODE ON: LOOP 1/2, " + section + " 1",
                                            "AUTOMATIC MODE ON: LOOP 1/2, " + section + " 2",
                                            "AUTOMATIC MODE ON: LOOP 2/2, " + section + " 1",
                                            "AUTOMATIC MODE ON: LOOP 2/2, " + section + " 2"}));
        EXPECT_EQ(Mounted(), 4);
        ASSERT_EQ(view.rows.size(), 4);
        EXPECT_EQ(view.rows, LastGridRows(4));
        // Specimen numbers 1..4 in the rows' first column, in order.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(view.rows[i].startsWith(QString::number(i + 1) + ","))
                << view.rows[i].toStdString();
        ASSERT_EQ(view.pulledMm.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(view.pulledMm[i], i % 2 == 0 ? 20.0 : 14.0, 0.11) << "pull " << i;
        EXPECT_EQ(Motor.MotorPosition, 0);
        EXPECT_EQ(Param.AutoLoopCount, 1);
        EXPECT_EQ(Param.AutoIndex, 1);
        EXPECT_FALSE(AutoMode.AutoModeRunning);
    }

    QTemporaryDir dir;
    HeadlessDataFileWindows headlessWindows;
    StripSequenceView view;
};

class PulloutSequenceTest : public StripSequenceTest {
protected:
    void SetUp() override { StartRig(ProgramKind::Draxo, RigMode::Pullout); }
};

TEST_F(StripSequenceTest, EachSectionStripsAFreshFiberItsSectionsLength) {
    ExpectFourFreshPulls("MAVEK");
}

TEST_F(PulloutSequenceTest, EachSectionPullsOutAFreshFiberItsSectionsLength) {
    ExpectFourFreshPulls("DRAXO");
}

// On a real tester the person mounts every fiber when asked; Cancel stops
// the run there, as the stop button would, with the counters at that test.
TEST_F(StripSequenceTest, ARealTesterAsksForEachFiberAndCancelStopsTheRunThere) {
    WritableProgramGlobals().Simulated = false;
    dialogs.Expect("MOUNT THE NEXT FIBER", Mb::Ok);
    dialogs.Expect("MOUNT THE NEXT FIBER", Mb::Cancel);
    EXPECT_EQ(Run(TwoLengths("MAVEK")), AutoRunEnd::Stopped) << dialogs.Transcript().toStdString();
    EXPECT_TRUE(dialogs.Last().text.startsWith(
        "Mount the next fiber in the grips for loop 1 of 2, MAVEK 2."));
    EXPECT_EQ(Mounted(), 1);
    EXPECT_EQ(view.rows.size(), 1);
    EXPECT_EQ(Param.AutoLoopCount, 1);
    EXPECT_EQ(Param.AutoIndex, 2);
    EXPECT_FALSE(AutoMode.AutoModeRunning);
    EXPECT_EQ(view.left, 1);
}

// The strip tester's stored speed (its default too) may be above what the
// motor can step: each such test is refused before the pull and counts as
// a failed test saying why, so the run stops as a problem once the errors
// allowed are used up, nothing pulled.
TEST_F(StripSequenceTest, APullTooFastForTheMotorIsAFailedTestWithItsReason) {
    Param.AutoMaxErrorCount = 2;
    dialogs.Expect("PULL SPEED TOO HIGH");
    dialogs.Expect("PULL SPEED TOO HIGH");
    EXPECT_EQ(Run("ALL\r\nExptSpeed 8333.33333\r\nMAVEK\r\nPullLength 20\r\n"), AutoRunEnd::Problem)
        << dialogs.Transcript().toStdString();
    EXPECT_EQ(view.problem,
              "Loop 1 of 1, MAVEK 1: stripping the fiber failed: the pull speed is faster than "
              "the motor can step (error 2 of 2)");
    EXPECT_EQ(Mounted(), 0);
    EXPECT_TRUE(view.rows.isEmpty());
    EXPECT_EQ(Param.AutoIndex, 1);
    EXPECT_EQ(view.starts.size(), 2);
}

}  // namespace
