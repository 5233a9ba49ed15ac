// The tension tester's run to break on the simulated tension tester, on the
// program's virtual clock with the controller inside the program: a
// preloaded stress-rate test and a strain-rate test without a preload each
// break and make one row; the person's No, stops in each phase, a fiber
// that never breaks, a preload that is never reached and rates or preloads
// beyond the apparatus end the run without a row.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "data/DataFile.h"
#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "data/HeadlessDataFileWindows.h"
#include "hw/controller/RabbitStuff.h"
#include "hw/Drive.h"
#include "hw/LoadCellPort.h"
#include "hw/Motor.h"
#include "loadcell/LoadAdc.h"
#include "mechanics/Fiber.h"
#include "motion/Motion.h"
#include "motion/MovingView.h"
#include "params/ParameterTable.h"
#include "params/SafeFile.h"
#include "startup/ControllerSilencePrompt.h"
#include "support/ScVirtualFixture.h"
#include "support/TensileSetUp.h"
#include "tension/CaptureRing.h"
#include "tension/HeadlessLoadTimePlots.h"
#include "tension/LoadTimeFiles.h"
#include "tension/LoadTimePlotsView.h"
#include "tension/Servo.h"
#include "tension/ServoTestDoubles.h"
#include "tension/TensionAnalysis.h"
#include "tension/TensionRun.h"

namespace {

// The moving windows of a run: their captions, the controller's clock when
// each opened, and a hook at each load reading.
class RunWindows : public MovingView {
public:
    explicit RunWindows(std::unique_ptr<InProcessController>& controller)
        : controller_(controller) {}
    void Open(const QString& title, bool) override {
        captions << title;
        openedAt.push_back(controller_->WithModel([](ControllerModel& m) { return m.Time(); }));
    }
    void ShowPosition(int32_t) override {}
    void ShowBreakLabel(const QString&) override {}
    void ShowLoad(const QString& text) override {
        if (!text.isEmpty() && onLoad)
            onLoad(captions.back());
    }
    void Close() override {}

    QStringList captions;
    std::vector<double> openedAt;  // s, the controller's clock
    std::function<void(const QString& caption)> onLoad;

private:
    std::unique_ptr<InProcessController>& controller_;
};

class CountingPlots : public LoadTimePlotsView {
public:
    void ShowLoadTimePlots() override { ++shown; }
    int shown = 0;
};

class TensionRunTest : public ScVirtualFixture {
protected:
    void SetUp() override {
        const ControllerConfig config = Config(RigMode::Tensile, 41);
        SetUpAs(ProgramKind::Kortel, config);
        LoadParameters();
        ASSERT_TRUE(DriveCountingFromZero());
        ASSERT_TRUE(CalibrateFromTruth(config.rig.cells[0], 64));
        InitFiber(false);
        Servo.View = &info;
        Servo.Port = nullptr;
        Motion.View = &windows;
        TensionPlotsView = &plots;
        InitDatasheet();
        Data.Windows = &headlessWindows;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(file2grd(dir.filePath("tension.dat")));
        Param.SpecimenCount = 7;
        Param.AutoGotoLoadPos = false;
        Operate("strength 1500");
        Operate("mount");
        ApTimer::WaitMs(200);
    }
    void TearDown() override {
        svoStop();
        Servo.View = nullptr;
        Motion.View = nullptr;
        TensionPlotsView = nullptr;
        ScVirtualFixture::TearDown();
    }
    void Operate(const QString& line) {
        const QString answer = controller->Control(line);
        ASSERT_TRUE(answer.startsWith("ok")) << line.toStdString() << ": " << answer.toStdString();
    }
    std::vector<TensileBreak> RigBreaks() {
        return Sim([](ControllerModel& m) { return m.Rig().TensileBreaks(); });
    }
    QByteArray DataFile() {
        QFile f(dir.filePath("tension.dat"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    }
    // The run leaves nothing behind: no row, no count, no plots, the file
    // as it was.
    void ExpectNoRow(const BreakReport& report, int rowsBefore, const QByteArray& fileBefore) {
        EXPECT_EQ(report.rows, 0);
        EXPECT_EQ(Data.grdResults.Rows(), rowsBefore);
        EXPECT_EQ(Param.SpecimenCount, 7);
        EXPECT_EQ(DataFile(), fileBefore);
        EXPECT_EQ(plots.shown, 0);
    }
    void SetStressRate(float rate) {
        Param.ExptType = 1;
        Param.ExptStressRate = rate;
    }
    // The controller stops moves at the converter's top again.
    void ExpectNormalThreshold() {
        const std::optional<ControllerCodec::FullStatus> status =
            TheLoadCellPort()->ReadFullStatus();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->threshold, kNormalLoadThreshold);
    }

    QTemporaryDir dir;
    HeadlessDataFileWindows headlessWindows;
    RecordingServoInfo info;
    RunWindows windows{controller};
    CountingPlots plots;
};

// 60 MPa/s from a 2 N preload: a 5 % time of about a minute, which the
// preload's threshold used to leave in force so that the pull stopped at
// once. The run breaks the fiber and reports one row, in the grid and in
// the file, at the rig's true break; with AutoGotoLoadPos the capstans
// then go back to their load position.
TEST_F(TensionRunTest, APreloadedStressRateTestBreaksAndReportsOneRowAtTheRigsBreak) {
    SetStressRate(60);
    Param.PreloadType = 1;
    Param.PreloadLoad = 2;
    Param.AutoGotoLoadPos = true;
    const int rowsBefore = Data.grdResults.Rows();
    const int64_t trueStart = Sim([](ControllerModel& m) { return m.Rig().TruePosition(); });
    dialogs.Expect("REPORT RESULTS", Mb::Yes);
    const BreakReport report = tensionRunToBreak();
    ASSERT_EQ(RigBreaks().size(), 1u) << dialogs.Transcript().toStdString();
    EXPECT_EQ(windows.captions, QStringList({"MOVE TO PRELOAD POSITION", "BREAKING FIBER",
                                             "MOVING TO FIBER LOAD POSITION"}));
    EXPECT_EQ(Motor.MotorPosition, 0);
    EXPECT_TRUE(dialogs.Last().text.startsWith("Fiber break detected ("));
    EXPECT_TRUE(dialogs.Last().text.endsWith(" N)\r\nReport results?"));

    EXPECT_EQ(report.rows, 1);
    EXPECT_EQ(report.rowsInFile, 1);
    ASSERT_EQ(Data.grdResults.Rows(), rowsBefore + 1);
    const QStringList cells = Data.grdResults.RowCells(rowsBefore).mid(1);
    EXPECT_EQ(cells.value(0), "7");
    EXPECT_EQ(Param.SpecimenCount, 8);
    EXPECT_EQ(plots.shown, 1);
    EXPECT_TRUE(DataFile().contains(cells.value(1).toLatin1()));
    ExpectNormalThreshold();
    // The run's own facts in the parameter cell: the preload and the
    // carriage's travel from where the run started to the break.
    const QStringList parameters = cells.value(16).split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(parameters.size(), 9) << cells.value(16).toStdString();
    EXPECT_EQ(parameters[5].section("N/", 0, 0).toDouble(), 2.0) << parameters[5].toStdString();
    const double extensionMm = parameters[8].section("mm/", 0, 0).toDouble();
    const int64_t trueTravel = RigBreaks().front().truePosition - trueStart;
    EXPECT_NEAR(extensionMm, double(trueTravel) * Param.MicronsPerStep / 1000, 0.1)
        << parameters[8].toStdString();

    // The break at the peak the controller kept: Pmax against the rig's
    // glass load, its time against the rig's clock counted from the
    // pull's start (the servo's first reading, just before the move).
    const TensileBreak truth = RigBreaks().front();
    EXPECT_NEAR(TensionResult.pmax, truth.glassLoad, 0.005 * truth.glassLoad);
    const double origin = windows.openedAt.at(1);
    const double t = TensionResult.record.time[size_t(TensionResult.record.maximum)];
    EXPECT_NEAR(t, truth.seconds - origin, std::min(Servo.Interval, 0.3));
}

// A strain-rate test needs a load for the servo's ramp to start from: with
// no preload set, the fiber is first pulled to MinServoLoad at the preload
// speed, then broken; without AutoGotoLoadPos the carriage stays.
TEST_F(TensionRunTest, AStrainRateTestWithoutAPreloadPullsToTheServosLoadFirst) {
    Param.ExptType = 2;
    Param.ExptStrainRate = 20;
    Param.PreloadType = 0;
    Param.PreloadSpeedMode = 0;
    dialogs.Expect("REPORT RESULTS", Mb::Yes);
    const BreakReport report = tensionRunToBreak();
    EXPECT_EQ(windows.captions, QStringList({"MOVE TO PRELOAD POSITION", "BREAKING FIBER"}));
    EXPECT_EQ(RigBreaks().size(), 1u);
    EXPECT_EQ(report.rows, 1);
    EXPECT_EQ(Param.SpecimenCount, 8);
    EXPECT_NE(Motor.MotorPosition, 0);
}

// The person's No after the break: the fiber broke, nothing is reported.
TEST_F(TensionRunTest, NoToReportResultsLeavesTheCountTheGridAndTheFile) {
    SetStressRate(100);
    Param.AutoGotoLoadPos = true;
    const int rowsBefore = Data.grdResults.Rows();
    const QByteArray fileBefore = DataFile();
    dialogs.Expect("REPORT RESULTS", Mb::No);
    const BreakReport report = tensionRunToBreak();
    EXPECT_EQ(report.broken, 1);
    ExpectNoRow(report, rowsBefore, fileBefore);
    // No load move either.
    EXPECT_EQ(windows.captions, QStringList({"BREAKING FIBER"}));
}

// A stop in the preload or in the break move ends the run in silence.
TEST_F(TensionRunTest, AStopInEitherMoveEndsTheRunSilentlyWithoutARow) {
    Param.PreloadType = 1;
    Param.PreloadLoad = 3;
    SetStressRate(30);
    for (const QString caption : {"MOVE TO PRELOAD POSITION", "BREAKING FIBER"}) {
        SCOPED_TRACE(caption.toStdString());
        windows.captions.clear();
        Operate("mount");
        ASSERT_EQ(Move(0, Param.MaxStepRate, 0, 0, "BACK"), MoveResult::TargetReached);
        windows.captions.clear();
        windows.onLoad = [&](const QString& shown) {
            if (shown == caption && Motion.Load > 1)
                StopRequest();
        };
        const int rowsBefore = Data.grdResults.Rows();
        const QByteArray fileBefore = DataFile();
        const BreakReport report = tensionRunToBreak();
        EXPECT_EQ(windows.captions.back(), caption);
        EXPECT_EQ(report.broken, 0);
        ExpectNoRow(report, rowsBefore, fileBefore);
        EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
        EXPECT_TRUE(RigBreaks().empty());
        ExpectNormalThreshold();
    }
}

// The end of travel before a break, in the pull and in the preload.
TEST_F(TensionRunTest, TheEndOfTravelBeforeTheBreakOrThePreloadIsTold) {
    Operate("strength 11000");
    Motor.TravelLimit = 4000;
    SetStressRate(300);
    const int rowsBefore = Data.grdResults.Rows();
    const QByteArray fileBefore = DataFile();
    dialogs.Expect("NO BREAK DETECTED");
    BreakReport report = tensionRunToBreak();
    EXPECT_EQ(dialogs.Last().text,
              "No break detected before end of travel.\r\nThe fiber probably slipped.");
    ExpectNoRow(report, rowsBefore, fileBefore);

    Operate("mount");
    ASSERT_EQ(Move(0, Param.MaxStepRate, 0, 0, "BACK"), MoveResult::TargetReached);
    Motor.TravelLimit = 300;  // a slack fiber barely taut at the end
    Param.PreloadType = 1;
    Param.PreloadLoad = 20;
    dialogs.Expect("PRELOAD NOT REACHED");
    report = tensionRunToBreak();
    EXPECT_TRUE(
        dialogs.Last().text.startsWith("The preload of 20.00 N was not reached.\r\n"
                                       "The load was "))
        << dialogs.Last().text.toStdString();
    EXPECT_EQ(windows.captions.back(), "MOVE TO PRELOAD POSITION");
    ExpectNoRow(report, rowsBefore, fileBefore);
    ExpectNormalThreshold();
}

// Refused before anything moves: a rate the motor cannot give, and a
// preload the converter cannot measure.
TEST_F(TensionRunTest, RatesAndPreloadsBeyondTheApparatusAreRefusedBeforeAnyMove) {
    struct Case {
        int32_t type;
        float rate;
        double preload;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {1, 1e6f, 0, "STRESS RATE TOO FAST",
         "The requested stress rate is too fast:\r\rCheck that the gauge length is correct "
         "or\rdecrease the stress rate."},
        {2, 1e6f, 0, "STRAIN RATE TOO FAST",
         "The requested strain rate is too fast:\r\rCheck that the gauge length is correct "
         "or\rdecrease the strain rate."},
        {1, 60, 1e5, "PRELOAD TOO HIGH", nullptr},
    };
    const int rowsBefore = Data.grdResults.Rows();
    const QByteArray fileBefore = DataFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Param.ExptType = c.type;
        Param.ExptStressRate = c.rate;
        Param.ExptStrainRate = c.rate;
        Param.PreloadType = c.preload > 0 ? 1 : 0;
        Param.PreloadLoad = c.preload;
        dialogs.Expect(c.title);
        const BreakReport report = tensionRunToBreak();
        if (c.text) {
            EXPECT_EQ(dialogs.Last().text, c.text);
        }
        EXPECT_TRUE(windows.captions.isEmpty());
        ExpectNoRow(report, rowsBefore, fileBefore);
    }
}

// The controller falls silent in the break move, on a run nobody watches
// (one retry, then given up): the person is told once by the link, the run
// ends without a row and without a word of its own, the earlier row stays in
// the grid and the file, and the run comes back on the virtual clock.
TEST_F(TensionRunTest, AControllerThatStopsAnsweringInTheBreakMoveEndsTheRunWithTheLinksMessage) {
    SetStressRate(100);
    dialogs.Expect("REPORT RESULTS", Mb::Yes);
    ASSERT_EQ(tensionRunToBreak().rows, 1) << dialogs.Transcript().toStdString();
    dialogs.shown.clear();
    Operate("mount");
    ASSERT_EQ(Move(0, Param.MaxStepRate, 0, 0, "BACK"), MoveResult::TargetReached);

    const int rowsBefore = Data.grdResults.Rows();
    const QByteArray fileBefore = DataFile();
    const QStringList earlierRow = Data.grdResults.RowCells(rowsBefore - 1);
    // As for a run nobody watches: after one retry the exchange is given up.
    constexpr int kRetryOnce = 2;
    GiveUpControllerExchangesAfter(1);
    AskThePersonWhenTheControllerIsSilent();
    windows.onLoad = [&](const QString& shown) {
        if (shown == "BREAKING FIBER" && Motion.Load > 5) {
            FaultPlan silent;
            silent.silentReplies = -1;
            Faults(silent);
        }
    };
    dialogs.Expect("COMMUNICATIONS TIMEOUT", kRetryOnce).Expect("COMMUNICATIONS TIMEOUT");
    const BreakReport report = tensionRunToBreak();
    RabbitGlobals.OnSilence = nullptr;
    GiveUpControllerExchangesAfter(ControllerSilencePrompt::kRetryForEver);
    Faults({});

    EXPECT_EQ(windows.captions.back(), "BREAKING FIBER");
    ASSERT_EQ(dialogs.shown.size(), 2u) << dialogs.Transcript().toStdString();
    const QString timedOut =
        "Communications with System Controller timed out during \"PutGet L\". Check that "
        "the System Controller is functioning and connected to the PC.";
    EXPECT_EQ(dialogs.shown[0].text, timedOut);
    EXPECT_EQ(dialogs.shown[1].text, timedOut + "\r\rGiven up after 1 retry.");
    EXPECT_EQ(report.broken, 0);
    EXPECT_EQ(report.rows, 0);
    EXPECT_EQ(Data.grdResults.Rows(), rowsBefore);
    EXPECT_EQ(Data.grdResults.RowCells(rowsBefore - 1), earlierRow);
    EXPECT_EQ(DataFile(), fileBefore);
    EXPECT_EQ(Param.SpecimenCount, 8);
    EXPECT_EQ(plots.shown, 1);
    EXPECT_TRUE(RigBreaks().size() == 1) << "only the first run's fiber broke";
}

// A preload the fiber cannot bear: it breaks in the preload move, which
// knows nothing of breaks and pulls on to the end of travel. The person is
// told the preload was not reached, with the largest load of the move, and
// nothing is reported as a result.
TEST_F(TensionRunTest, AFiberThatBreaksBeforeItsPreloadIsToldAsAPreloadNotReached) {
    Operate("strength 300");  // well below the preload
    Operate("mount");
    SetStressRate(60);
    Param.PreloadType = 1;
    Param.PreloadLoad = 5;
    const int rowsBefore = Data.grdResults.Rows();
    const QByteArray fileBefore = DataFile();
    dialogs.Expect("PRELOAD NOT REACHED");
    const BreakReport report = tensionRunToBreak();
    ASSERT_EQ(RigBreaks().size(), 1u);
    EXPECT_EQ(windows.captions, QStringList({"MOVE TO PRELOAD POSITION"}));
    ASSERT_EQ(dialogs.shown.size(), 1u) << dialogs.Transcript().toStdString();
    const QString text = dialogs.Last().text;
    EXPECT_TRUE(text.startsWith("The preload of 5.00 N was not reached.\r\nThe load was "))
        << text.toStdString();
    const QString largestIs = "\r\nThe largest load of the move was ";
    const qsizetype at = text.indexOf(largestIs);
    ASSERT_GE(at, 0) << text.toStdString();
    const double largest = text.mid(at + largestIs.size()).section(' ', 0, 0).toDouble();
    // The move's maximum is read through the converter's averaging.
    EXPECT_NEAR(largest, RigBreaks().front().glassLoad, 0.15 * RigBreaks().front().glassLoad)
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(" N: the fiber may have broken or slipped.")) << text.toStdString();
    EXPECT_EQ(report.broken, 0);
    ExpectNoRow(report, rowsBefore, fileBefore);
    ExpectNormalThreshold();
}

// The data file cannot take the row (it will not open for appending, or it
// was deleted): the row stays on the datasheet and counts as a specimen, and
// the person is offered the bend run's export, which holds it.
TEST_F(TensionRunTest, AFailedWriteOfTheRowKeepsItInTheGridAndOffersTheExport) {
    SetStressRate(100);
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "the file was deleted" : "the file will not open");
        Operate("mount");
        ASSERT_EQ(Move(0, Param.MaxStepRate, 0, 0, "BACK"), MoveResult::TargetReached);
        const QString data = dir.filePath(deleted ? "gone.dat" : "stuck.dat");
        const QString exported = dir.filePath(deleted ? "gone.csv" : "stuck.csv");
        ASSERT_TRUE(file2grd(data));
        if (deleted) {
            ASSERT_TRUE(QFile::remove(data));
        }
        QFile file(data);
        const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        SafeFiles.FailFileStep = [&](FileStep step) {
            return !deleted && step == FileStep::AppendOpen;
        };
        const int count = Param.SpecimenCount;
        const int rowsBefore = Data.grdResults.Rows();
        dialogs.Expect("REPORT RESULTS", Mb::Yes)
            .Expect("ERROR WRITING RESULTS TO FILE", Mb::Yes)
            .ExpectInput("OPEN FILE FOR EXPORT", exported);
        const BreakReport report = tensionRunToBreak();
        SafeFiles.FailFileStep = nullptr;
        EXPECT_TRUE(dialogs.AllAnswered()) << dialogs.Transcript().toStdString();
        const auto offer = std::find_if(dialogs.shown.begin(), dialogs.shown.end(), [](auto& d) {
            return d.title == "ERROR WRITING RESULTS TO FILE";
        });
        ASSERT_NE(offer, dialogs.shown.end());
        EXPECT_TRUE(offer->text.startsWith(
            "A problem was encountered while writing the experimental results"))
            << offer->text.toStdString();
        dialogs.shown.clear();

        EXPECT_EQ(report.rows, 1);
        EXPECT_EQ(report.rowsInFile, 0);
        EXPECT_EQ(report.exportedTo, exported);
        ASSERT_EQ(Data.grdResults.Rows(), rowsBefore + 1);
        EXPECT_EQ(Param.SpecimenCount, count + 1);
        EXPECT_EQ(QFile::exists(data), !deleted);
        if (!deleted) {
            QFile after(data);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll(), before);
        }
        QFile out(exported);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QString pmax = Data.grdResults.RowCells(rowsBefore).value(2);
        ASSERT_FALSE(pmax.isEmpty());
        const QString exportedText = QString::fromLatin1(out.readAll());
        EXPECT_TRUE(exportedText.contains(pmax)) << exportedText.toStdString();
    }
}

// A run without windows whose result's name is already taken by another
// test's load-time data beside the data file: its own data goes to the
// next free name and the other file is left as it was.
TEST_F(TensionRunTest, HeadlessLoadTimeDataTakesTheNextFreeNameBesideAnotherTestsFile) {
    class CollidingPlots : public HeadlessLoadTimePlots {
    public:
        void ShowLoadTimePlots() override {
            const QString taken = QDir(LoadTimeFolder()).filePath(TensionResult.identifier + ".dat");
            QFile other(taken);
            if (other.open(QIODevice::WriteOnly))
                other.write("another test\r\n");
            other.close();
            HeadlessLoadTimePlots::ShowLoadTimePlots();
        }
    } colliding;
    TensionPlotsView = &colliding;
    Param.SaveLoadTimeData = true;
    SetStressRate(100);
    dialogs.Expect("REPORT RESULTS", Mb::Yes);
    ASSERT_EQ(tensionRunToBreak().rows, 1) << dialogs.Transcript().toStdString();
    const QString base = dir.filePath(TensionResult.identifier);
    QFile other(base + ".dat");
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "another test\r\n");
    QFile own(base + "_2.dat");
    ASSERT_TRUE(own.open(QIODevice::ReadOnly)) << "no " << (base + "_2.dat").toStdString();
    EXPECT_EQ(QString::fromLatin1(own.readAll()), LT_Data_String());
    EXPECT_FALSE(QFile::exists(base + "_3.dat"));
    EXPECT_FALSE(QFile::exists(base + "_2.jpg"));
}

// With a coating that carries more than the glass, the preload asked is
// the glass's: the controller stops the preload move when the total load on
// the cell reaches the total for that glass load, and the converter's
// ceiling is checked against that total.
TEST_F(TensionRunTest, WithACoatingThePreloadIsTheGlassLoadAndTheCeilingTakesTheTotal) {
    Operate("coating 2000");
    Operate("mount");
    Param.CoatingEA = 2000;
    SetStressRate(60);
    Param.PreloadType = 1;
    Param.PreloadLoad = 2;
    const double total = FiberLoad2Total(2);
    ASSERT_GT(total, 5.0) << "the coating carries most of the load";
    struct AtBreakMoveStart {
        double glass = 0, cell = 0, read = 0;
        bool seen = false;
    } start;
    windows.onLoad = [&](const QString& shown) {
        if (shown != "BREAKING FIBER" || start.seen)
            return;
        start.seen = true;
        start.glass = Sim([](ControllerModel& m) { return m.Rig().GlassLoad(); });
        start.cell = Sim([](ControllerModel& m) { return m.Rig().Load(); });
        start.read = Motion.Load;
        StopRequest();
    };
    EXPECT_EQ(tensionRunToBreak().rows, 0);
    ASSERT_TRUE(start.seen) << dialogs.Transcript().toStdString();
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
    // The move stops once the averaged reading passes the threshold, so it
    // overshoots a little, the more the stiffer the coated specimen; a
    // threshold taken from the glass load alone would stop at well under
    // a newton of glass.
    EXPECT_GE(start.glass, 2.0);
    EXPECT_LE(start.glass, 2.0 * 1.25);
    EXPECT_GE(start.read, total);
    EXPECT_NEAR(start.read, start.cell, 0.2);

    // A glass preload the converter could measure alone, whose total it cannot.
    double preload = 1;
    while (loadADC::Load2Signal(FiberLoad2Total(preload)) <= kNormalLoadThreshold) preload += 1;
    ASSERT_LE(loadADC::Load2Signal(preload), kNormalLoadThreshold);
    Param.PreloadLoad = preload;
    windows.captions.clear();
    dialogs.Expect("PRELOAD TOO HIGH");
    EXPECT_EQ(tensionRunToBreak().rows, 0);
    EXPECT_TRUE(windows.captions.isEmpty());
    EXPECT_TRUE(dialogs.Last().text.startsWith(
        "The preload of " + QString::number(preload, 'f', 2) + " N (" +
        QString::number(FiberLoad2Total(preload), 'f', 2) + " N on the load cell) is above"))
        << dialogs.Last().text.toStdString();
}

}  // namespace

