// The strip and pullout testers' pull on the simulated rigs, on the
// program's virtual clock with the controller inside the program: the row
// of a pull equals a computation of our own over the uploaded record, for
// several analysis windows and pull lengths; a pullout's fall after its
// peak is no break; a stop, a record of nothing, an upload that fails and a
// pull speed beyond the motor leave no row.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "data/DataFile.h"
#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "data/HeadlessDataFileWindows.h"
#include "hw/LoadCellPort.h"
#include "loadcell/LoadAdc.h"
#include "hw/Motor.h"
#include "motion/Motion.h"
#include "motion/MovingView.h"
#include "params/ParameterTable.h"
#include "params/Utilities.h"
#include "support/ScVirtualFixture.h"
#include "support/TensileSetUp.h"
#include "tension/ForcePlotView.h"
#include "tension/StripAnalysis.h"
#include "tension/StripRun.h"

namespace {

class PullWindows : public MovingView {
public:
    void Open(const QString& title, bool) override { captions << title; }
    void ShowPosition(int32_t) override {}
    void ShowBreakLabel(const QString&) override {}
    void ShowLoad(const QString& text) override {
        if (!text.isEmpty() && onLoad)
            onLoad();
    }
    void Close() override {
        if (onClose)
            onClose();
    }
    QStringList captions;
    std::function<void()> onLoad;
    std::function<void()> onClose;
};

class CountingForcePlots : public ForcePlotView {
public:
    void ShowForcePlot() override { ++shown; }
    int shown = 0;
};

// Our own reading of an uploaded record: the threshold part, the window by
// exact fractions rounded half to even, and the statistics over it.
struct OwnAnalysis {
    int a = 0, b = 0;
    double peak = 0, mean = 0, stdDev = 0;
};
int HalfEven(double x) {
    const double lower = std::floor(x);
    const double rest = x - lower;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(lower, 2) != 0))
        return int(lower) + 1;
    return int(lower);
}
OwnAnalysis Analyse(const std::vector<float>& f, float threshold, int start, int stop) {
    const int n = int(f.size());
    int s = 1, e = n;
    if (threshold > 0) {
        while (s < n - 10 && f[size_t(s - 1)] < threshold) ++s;
        while (e > s && f[size_t(e - 1)] < threshold) --e;
    }
    OwnAnalysis r;
    r.a = HalfEven(s + (e - s + 1) * start / 100.0);
    r.b = HalfEven(s + (e - s) * stop / 100.0);
    long double sum = 0;
    r.peak = f[size_t(r.a - 1)];
    for (int i = r.a; i <= r.b; ++i) {
        sum += f[size_t(i - 1)];
        r.peak = std::max(r.peak, double(f[size_t(i - 1)]));
    }
    r.mean = double(sum / (r.b - r.a + 1));
    long double squares = 0;
    for (int i = r.a; i <= r.b; ++i)
        squares += (f[size_t(i - 1)] - (long double)r.mean) * (f[size_t(i - 1)] - (long double)r.mean);
    r.stdDev = double(std::sqrt(squares / (r.b - r.a)));
    return r;
}

void ExpectRelative(double actual, double expected, const char* what) {
    EXPECT_LE(std::abs(actual - expected), 1e-9 * std::abs(expected))
        << what << ": " << actual << " against " << expected;
}

class StripRunTest : public ScVirtualFixture {
protected:
    void StartRig(ProgramKind kind, RigMode mode, uint64_t seed) {
        const ControllerConfig config = Config(mode, seed);
        SetUpAs(kind, config);
        LoadParameters();
        ASSERT_TRUE(DriveCountingFromZero());
        ASSERT_TRUE(CalibrateFromTruth(config.rig.cells[0], 32));
        Motion.View = &windows;
        StripPlotView = &plots;
        InitDatasheet();
        Data.Windows = &headlessWindows;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(file2grd(dir.filePath("strip.dat")));
        emptyRows = Data.grdResults.Rows();
        Param.SpecimenCount = 7;
        Param.AutoGotoLoadPos = false;
        // Within what the motor can step at 1 µm a step.
        Param.ExptSpeed = 2000;
    }
    void SetUp() override { StartRig(ProgramKind::Mavek, RigMode::Strip, 5); }
    void TearDown() override {
        Motion.View = nullptr;
        StripPlotView = nullptr;
        ScVirtualFixture::TearDown();
    }
    QByteArray DataFile() {
        QFile f(dir.filePath("strip.dat"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    }
    // A completed pull: one row, and in the grid and the file the values of
    // our own analysis of the record the controller gave.
    void ExpectRowFromRecord(const BreakReport& report) {
        ASSERT_EQ(report.rows, 1) << dialogs.Transcript().toStdString();
        EXPECT_EQ(report.rowsInFile, 1);
        const std::vector<float>& force = StripResult.record.forceN;
        ASSERT_GE(force.size(), 11u);
        const OwnAnalysis own = Analyse(force, Param.ThresholdForce, Param.StartAnalysisPct,
                                        Param.StopAnalysisPct);
        EXPECT_EQ(StripResult.window.a, own.a);
        EXPECT_EQ(StripResult.window.b, own.b);
        ExpectRelative(StripResult.statistics.peak, own.peak, "peak");
        ExpectRelative(StripResult.statistics.mean, own.mean, "mean");
        ExpectRelative(StripResult.statistics.stdDev, own.stdDev, "standard deviation");
        const int row = Data.grdResults.Rows() - 1;
        EXPECT_EQ(Data.grdResults.TextMatrix(row, 2), FormatFixed(own.peak, 2, 2));
        EXPECT_EQ(Data.grdResults.TextMatrix(row, 3), FormatFixed(own.mean, 2, 2));
        EXPECT_EQ(Data.grdResults.TextMatrix(row, 4), FormatFixed(own.stdDev, 2, 2));
        EXPECT_TRUE(DataFile().contains(Data.grdResults.TextMatrix(row, 11).toUtf8()));
        EXPECT_TRUE(DataFile().contains(("," + FormatFixed(own.mean, 2, 2) + ",").toUtf8()));
    }
    void ExpectNoRow(const BreakReport& report, const QByteArray& fileBefore) {
        EXPECT_EQ(report.rows, 0);
        EXPECT_EQ(Data.grdResults.Rows(), emptyRows);
        EXPECT_EQ(Param.SpecimenCount, 7);
        EXPECT_EQ(DataFile(), fileBefore);
        EXPECT_EQ(plots.shown, 0);
    }

    QTemporaryDir dir;
    int emptyRows = 0;
    HeadlessDataFileWindows headlessWindows;
    PullWindows windows;
    CountingForcePlots plots;
};

TEST_F(StripRunTest, DefaultStripMakesTheRowOfItsUploadedRecord) {
    const BreakReport report = StripRun();
    ExpectRowFromRecord(report);
    // Nothing to tell: the default pull fits the controller's buffer.
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
    EXPECT_EQ(windows.captions, QStringList{"STRIPPING FIBER"});
    EXPECT_TRUE(dialogs.statusLog.contains(
        "ShowProgress[]: Uploading Force vs. Position Data\rfrom the System Controller (0..1504)"))
        << dialogs.statusLog.join("\n").toStdString();
    // 30 mm at one record every 100 µm, the whole pull from its start.
    EXPECT_EQ(Motor.MotorPosition, 30000);
    EXPECT_EQ(StripResult.record.forceN.size(), 300u);
    EXPECT_NEAR(StripResult.record.positionMm.back(), 30.0, 0.11);
    EXPECT_NEAR(StripResult.statistics.mean, 1.8, 0.5);  // the rig's 2.2 N falling plateau
    EXPECT_EQ(Param.SpecimenCount, 8);
    EXPECT_EQ(plots.shown, 1);
}

// The specimen goes in for the recorded pull, so a plain move before it (the
// zeroing's back-off, a Go to) leaves its free lead-in for the record: the
// threshold part starts after the first records.
TEST_F(StripRunTest, AMoveBeforeThePullLeavesTheLeadInToTheRecord) {
    ASSERT_EQ(Move(500, 2000, 0, 0, "MOVING"), MoveResult::TargetReached);
    Param.ThresholdForce = 0.05f;
    ExpectRowFromRecord(StripRun());
    EXPECT_GE(StripResult.window.s, 5);
    EXPECT_LT(StripResult.record.forceN.front(), 0.05f);
}

// With the option on the carriage goes back to the load position after a
// reported pull, as after a tension run; off, it stays where the pull ended.
TEST_F(StripRunTest, LoadPositionAfterTheRowOnlyWhenTheOptionsSay) {
    Param.AutoGotoLoadPos = true;
    ExpectRowFromRecord(StripRun());
    EXPECT_EQ(windows.captions,
              QStringList({"STRIPPING FIBER", "MOVING TO FIBER LOAD POSITION"}));
    EXPECT_EQ(Motor.MotorPosition, 0);
}

// Analysis windows and pull lengths, each on a fresh specimen (the rig
// mounts one when a pull starts on a stripped fiber) from where the
// carriage stands: the pull is relative.
TEST_F(StripRunTest, WindowsAndPullLengthsGiveTheRowsOfTheirRecords) {
    struct Case {
        int start, stop;
        float length;
        float threshold;
    };
    const Case cases[] = {{50, 75, 30, 0}, {0, 25, 30, 0.5f}, {20, 100, 5, 0}};
    int32_t position = 0;
    for (const Case& c : cases) {
        Param.StartAnalysisPct = int16_t(c.start);
        Param.StopAnalysisPct = int16_t(c.stop);
        Param.PullLength = c.length;
        Param.ThresholdForce = c.threshold;
        ExpectRowFromRecord(StripRun());
        position += int32_t(c.length * 1000);
        EXPECT_EQ(Motor.MotorPosition, position);
        EXPECT_EQ(Data.grdResults.TextMatrix(Data.grdResults.Rows() - 1, 11),
                  "[" + QString::number(c.start) + "-" + QString::number(c.stop) + "]% " +
                      FormatFixed(c.threshold, 2, 2) + "N");
    }
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
    EXPECT_EQ(Param.SpecimenCount, 10);
}

// 150 mm at one record every 100 steps is 1500 records: told, kept to the
// latest 1024, and the pull goes on. 500 mm is also beyond the travel.
TEST_F(StripRunTest, PullTooLongForTheBufferIsToldAndKeepsTheLatestRecords) {
    Param.PullLength = 150;
    Param.ExptSpeed = 5000;
    dialogs.Expect("LOAD/TIME BUFFER OVERFLOW");
    const BreakReport report = StripRun();
    ASSERT_GE(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              "The speed is too low and the pull length too long -\r\n"
              "early load/time data will be lost (1501)");
    EXPECT_EQ(dialogs.shown[0].style, Mb::Critical);
    ExpectRowFromRecord(report);
    EXPECT_EQ(StripResult.record.forceN.size(), 1024u);
    EXPECT_NEAR(StripResult.record.positionMm.back(), 150.0, 0.11);

    const QByteArray before = DataFile();
    Param.PullLength = 500;
    dialogs.Expect("LOAD/TIME BUFFER OVERFLOW").Expect("BEYOND TRAVEL LIMIT");
    EXPECT_EQ(StripRun().rows, 0);
    EXPECT_TRUE(dialogs.shown.back().text.contains("The motor was not moved"));
    EXPECT_EQ(DataFile(), before);
}

TEST(StripCapacity, RecordsForThePullCappedAtTheBuffer) {
    struct Case {
        int64_t steps;
        int spacing;
        int records;
        bool overflow;
    };
    const Case cases[] = {{30000, 100, 602, false},    {300000, 100, 1024, true},
                          {102300, 100, 1024, false},  {102400, 100, 1024, true},
                          {5000, 1, 1024, true},       {0, 100, 2, false}};
    for (const Case& c : cases) {
        const StripCapacity capacity = StripCapacityFor(c.steps, c.spacing);
        EXPECT_EQ(capacity.records, c.records) << c.steps << "/" << c.spacing;
        EXPECT_EQ(capacity.overflow, c.overflow) << c.steps << "/" << c.spacing;
    }
}

class PulloutRunTest : public StripRunTest {
protected:
    void SetUp() override { StartRig(ProgramKind::Draxo, RigMode::Pullout, 5); }
};

// The fall after the debond is no break: the pull goes to its length.
TEST_F(PulloutRunTest, PulloutAboveFiveNewtonsCompletes) {
    ASSERT_EQ(Param.PullLength, 15);
    ASSERT_EQ(Param.StartAnalysisPct, 0);
    const BreakReport report = StripRun();
    ExpectRowFromRecord(report);
    EXPECT_GT(StripResult.statistics.peak, 5.0);
    EXPECT_EQ(Motor.MotorPosition, 15000);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
}

TEST_F(StripRunTest, PersonsStopEndsThePullSilentlyWithoutARow) {
    const QByteArray before = DataFile();
    windows.onLoad = [] {
        if (Motor.MotorPosition > 10000)
            StopRequest();
    };
    ExpectNoRow(StripRun(), before);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
    EXPECT_TRUE(dialogs.statusLog.filter("Uploading").isEmpty());
    EXPECT_LT(Motor.MotorPosition, 30000);
}

TEST_F(StripRunTest, SpeedBeyondTheMotorIsRefusedBeforeAnythingMoves) {
    const QByteArray before = DataFile();
    Param.ExptSpeed = 8333.33333;  // the stored range allows twice the motor's 5000 steps/s
    dialogs.Expect("PULL SPEED TOO HIGH");
    ExpectNoRow(StripRun(), before);
    EXPECT_EQ(dialogs.Last().text,
              QString::fromUtf8("The pull speed of 500 mm/min (8333 µm/s) is faster than the "
                                "motor can step: at most 300 mm/min (5000 µm/s).\rDecrease the "
                                "pull speed."));
    EXPECT_TRUE(windows.captions.isEmpty());
    EXPECT_EQ(Motor.MotorPosition, 0);
}

TEST_F(StripRunTest, AnUncalibratedLoadCellIsRefusedBeforeAnythingMoves) {
    const QByteArray before = DataFile();
    LoadCell.Records[0] = CalibrationRecord{};
    dialogs.Expect("THE LOAD CELL IS NOT CALIBRATED");
    ExpectNoRow(StripRun(), before);
    EXPECT_TRUE(windows.captions.isEmpty());
    EXPECT_EQ(Motor.MotorPosition, 0);
}

// Once the pull is over the controller reports no records, or a record
// that does not come whole: no row, and the person is told which.
TEST_F(StripRunTest, NothingRecordedOrAFailedUploadMakesNoRow) {
    struct Case {
        FaultPlan faults;
        const char* title;
        const char* text;
    };
    FaultPlan nothing;
    nothing.scripted['z'] = ControllerCodec::EncodeRecordCount({0, 100});
    FaultPlan cutShort;
    cutShort.scripted['Z'] = QByteArray(40, '0');
    FaultPlan garbled;
    garbled.garbledReplies = 2;
    const Case cases[] = {
        {nothing, "NO DATA", "No data captured"},
        {cutShort, "UPLOAD FAILED", "could not be read from it"},
        {garbled, "UPLOAD FAILED", "could not be read from it"},
    };
    for (const Case& c : cases) {
        const QByteArray before = DataFile();
        windows.onClose = [this, &c] { Faults(c.faults); };
        dialogs.Expect(c.title);
        ExpectNoRow(StripRun(), before);
        EXPECT_EQ(dialogs.Last().title, c.title);
        EXPECT_TRUE(dialogs.Last().text.contains(c.text)) << dialogs.Transcript().toStdString();
        Faults({});
        dialogs.Clear();
    }
}

}  // namespace
