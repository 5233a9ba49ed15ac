// The force-position plot of a strip or pullout pull in the large plot
// window: which series each point is drawn in around the window's and the
// threshold part's bounds, the titles by tester, the files Exit leaves on
// the strip tester; and the strip tester's Break in the main window with
// the simulated strip rig inside the program, which puts the row into the
// grid and the file and opens the plot.

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QtTest>
#include <memory>

#include "data/DataFile.h"
#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "hw/controller/RabbitStuff.h"
#include "params/Parameters.h"
#include "params/Utilities.h"
#include "seams/Services.h"
#include "sim/sc/InProcessController.h"
#include "support/QtTestServices.h"
#include "support/TensileSetUp.h"
#include "support/UiTest.h"
#include "tension/Servo.h"
#include "tension/StripAnalysis.h"
#include "ui/Chart.h"
#include "ui/frmBigPlot.h"
#include "ui/frmMain.h"
#include "ui/frmMoving.h"

namespace {

QByteArray ForcePlotFileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString AxisTitleOf(QChart* chart, Qt::Orientation orientation) {
    const QList<QAbstractAxis*> axes = chart->axes(orientation);
    return axes.isEmpty() ? QString() : axes.front()->titleText();
}

// 30 records, 0.1 mm apart: above the threshold from 5 to 25, the window
// 9 to 22.
void FillStripResult() {
    StripResultGlobals& r = StripResult;
    r = StripResultGlobals{};
    for (int i = 1; i <= 30; ++i) {
        r.record.positionMm.push_back(float(i) * 0.1f);
        r.record.forceN.push_back(i >= 5 && i <= 25 ? 2.0f + 0.01f * float(i) : 0.0f);
    }
    r.record.text = "position (mm)\tload (N)\r\n0.1\t0\r\n";
    r.window = {5, 25, 9, 22};
    r.identifier = "20261213_101500_007";
    r.valid = true;
}

}  // namespace

class ForcePlotTest : public QObject {
    Q_OBJECT

private:
    QtTestServices services;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<QTemporaryDir> dataFolder;

    QString InFolder(const QString& name) const {
        return QDir(dataFolder->path()).filePath(name);
    }
    QStringList FilesInFolder() const {
        return QDir(dataFolder->path()).entryList(QDir::Files, QDir::Name);
    }
    void StartAs(ProgramKind kind) {
        services.Start(kind);
        dialogs = services.dialogs.get();
        dataFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(dataFolder->isValid());
        Param.DataFileName = InFolder("strips.txt");
        Param.SaveLoadTimeData = false;
        Param.SaveLoadTimePlots = false;
        FillStripResult();
    }

    // The in-process simulated controller on the program's clock, found on
    // port 1, with the drive counting from zero; empty if that fails.
    std::unique_ptr<InProcessController> ConnectSimulatedController(const ControllerConfig& config) {
        ApTimer::Initialise();
        auto controller = std::make_unique<InProcessController>(services.clock, config, 1);
        Svc().serial = controller.get();
        if (!RabbitStuff::OpenControllerPort(1))
            return nullptr;
        RabbitGlobals.Found = true;
        if (!DriveCountingFromZero())
            return nullptr;
        return controller;
    }

private Q_SLOTS:
    void init() { StartAs(ProgramKind::Mavek); }
    void cleanup() {
        StripResult = StripResultGlobals{};
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // The bounds a, b, s and e are each drawn in the two parts they join.
    void pointsAreInTheSeriesOfTheirPart() {
        std::unique_ptr<frmBigPlot> plot(frmBigPlot::ForcePlot());
        const Chart::SeriesTable* table = Chart::TableOf(plot->MSChart1->chart());
        QVERIFY(table);
        QCOMPARE(int(table->points.size()), 3);
        QCOMPARE(table->Rows(), 30);
        struct Case {
            int index;
            bool window, aboveThreshold, outside;
        };
        const Case cases[] = {{1, false, false, true},  {4, false, false, true},
                              {5, false, true, true},   {6, false, true, false},
                              {8, false, true, false},  {9, true, true, false},
                              {10, true, false, false}, {21, true, false, false},
                              {22, true, true, false},  {23, false, true, false},
                              {25, false, true, true},  {26, false, false, true},
                              {30, false, false, true}};
        for (const Case& c : cases) {
            const size_t i = size_t(c.index - 1);
            QVERIFY2(table->points[0][i].null != c.window, qPrintable(QString::number(c.index)));
            QVERIFY2(table->points[1][i].null != c.aboveThreshold,
                     qPrintable(QString::number(c.index)));
            QVERIFY2(table->points[2][i].null != c.outside, qPrintable(QString::number(c.index)));
            QCOMPARE(table->points[0][i].x, double(StripResult.record.positionMm[i]));
            QCOMPARE(table->points[2][i].y, double(StripResult.record.forceN[i]));
        }
        // The window in yellow with its regression line, the rest above the
        // threshold in red and the part outside it without one.
        QCOMPARE(table->looks[0].fill, QColor(255, 255, 0));
        QVERIFY(table->looks[0].regression);
        QCOMPARE(table->looks[1].fill, QColor(255, 0, 0));
        QVERIFY(!table->looks[1].regression);
        QVERIFY(!table->looks[2].regression);
    }

    void titlesNameTheTestersForce() {
        {
            std::unique_ptr<frmBigPlot> strip(frmBigPlot::ForcePlot());
            QCOMPARE(strip->windowTitle(), QString("FORCE vs POSITION"));
            QCOMPARE(strip->MSChart1->chart()->title(), QString("FORCE vs POSITION"));
            QCOMPARE(AxisTitleOf(strip->MSChart1->chart(), Qt::Horizontal),
                     QString("position (mm)"));
            QCOMPARE(AxisTitleOf(strip->MSChart1->chart(), Qt::Vertical),
                     QString("strip force (N)"));
            QVERIFY(!strip->lblCaption->isHidden());
            QVERIFY(strip->lblCaption->text().contains("within the analysis window"));
            QVERIFY(strip->lblCaption->text().contains("records 9 to 22"));
            strip->ShowPoint(1, 9, 0.9, 2.09);
            QCOMPARE(strip->lblPoint->text(),
                     QString("Series 1, index 9, coordinates (0.9,2.09)"));
        }
        StripResult = StripResultGlobals{};
        StartAs(ProgramKind::Draxo);
        std::unique_ptr<frmBigPlot> pullout(frmBigPlot::ForcePlot());
        QCOMPARE(AxisTitleOf(pullout->MSChart1->chart(), Qt::Vertical),
                 QString("pullout force (N)"));
    }

    // Exit saves the record's text and the chart as the options say, under
    // a name no other test's file has.
    void exitSavesTheRecordAndTheChartOnTheStripTester() {
        const QString id = StripResult.identifier;
        {
            QFile other(InFolder(id + ".jpg"));
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("another test");
        }
        Param.SaveLoadTimeData = true;
        Param.SaveLoadTimePlots = true;
        auto* plot = frmBigPlot::ForcePlot();
        plot->setAttribute(Qt::WA_DeleteOnClose);
        plot->show();
        QVERIFY(QTest::qWaitForWindowExposed(plot));
        plot->cmdExit->click();
        QCOMPARE(ForcePlotFileBytes(InFolder(id + ".jpg")), QByteArray("another test"));
        QCOMPARE(ForcePlotFileBytes(InFolder(id + "_2.dat")), StripResult.record.text.toLatin1());
        QVERIFY(!QImage(InFolder(id + "_2.jpg")).isNull());

        // Off: nothing more.
        Param.SaveLoadTimeData = false;
        Param.SaveLoadTimePlots = false;
        std::unique_ptr<frmBigPlot> again(frmBigPlot::ForcePlot());
        again->cmdExit->click();
        QCOMPARE(FilesInFolder(), QStringList({id + ".jpg", id + "_2.dat", id + "_2.jpg"}));
    }

    void failedSavesAreTold() {
        Param.SaveLoadTimeData = true;
        Param.SaveLoadTimePlots = true;
        Param.DataFileName = InFolder("gone/strips.txt");
        std::unique_ptr<frmBigPlot> plot(frmBigPlot::ForcePlot());
        dialogs->Expect("LOAD/TIME DATA NOT SAVED").Expect("LOAD/TIME PLOTS NOT SAVED");
        plot->cmdExit->click();
        QVERIFY(dialogs->Last().text.contains(InFolder("gone/" + StripResult.identifier + ".jpg")));

        Param.DataFileName.clear();
        std::unique_ptr<frmBigPlot> noFile(frmBigPlot::ForcePlot());
        dialogs->Expect("LOAD/TIME FILES NOT SAVED");
        noFile->cmdExit->click();
    }

    // The pullout tester's plot saves nothing, whatever the options.
    void pulloutPlotSavesNothing() {
        StartAs(ProgramKind::Draxo);
        Param.SaveLoadTimeData = true;
        Param.SaveLoadTimePlots = true;
        std::unique_ptr<frmBigPlot> plot(frmBigPlot::ForcePlot());
        plot->cmdExit->click();
        QVERIFY(FilesInFolder().isEmpty());
    }

    // Strip fiber on the strip tester with the simulated rig: the pull in
    // its moving window, the row in the grid and the file, the plot open.
    void stripFiberPutsTheRowIntoTheGridAndTheFile() {
        const ControllerConfig config = Config(RigMode::Strip, 5);
        auto controller = ConnectSimulatedController(config);
        QVERIFY(controller);
        Param.Noisy = false;
        Param.WaitBeforeBreak = 0;
        Param.AutoGotoLoadPos = false;
        Param.ExptSpeed = 2000;
        {
            frmMain window;
            window.Load();
            InitDatasheet();
            QVERIFY(file2grd(dataFolder->filePath("strips.txt")));
            QVERIFY(CalibrateFromTruth(config.rig.cells[0], 32));
            QVERIFY(window.Button("cmdBreak")->isEnabled());
            QCOMPARE(window.Button("cmdBreak")->text(), QString("&Strip fiber"));
            const int32_t count = Param.SpecimenCount;
            const int rows = Data.grdResults.Rows();
            QStringList captions;
            services.pump.onEveryPump = [&] {
                if (window.moving->isVisible() &&
                    !captions.contains(window.moving->lblCaption->text()))
                    captions << window.moving->lblCaption->text();
            };
            window.Button("cmdBreak")->click();
            services.pump.onEveryPump = nullptr;
            QCOMPARE(captions, QStringList({"STRIPPING FIBER"}));

            QCOMPARE(Data.grdResults.Rows(), rows + 1);
            const QStringList cells = Data.grdResults.RowCells(rows).mid(1);
            QCOMPARE(cells.value(0), QString::number(count));
            QCOMPARE(cells.value(2), FormatFixed(StripResult.statistics.mean, 2, 2));
            QCOMPARE(Param.SpecimenCount, count + 1);
            QVERIFY(ForcePlotFileBytes(dataFolder->filePath("strips.txt"))
                        .contains(("," + cells.value(2) + "," + cells.value(3) + ",").toUtf8()));
            QVERIFY(window.forcePlot);
            QCOMPARE(window.forcePlot->Identifier(), StripResult.identifier);
        }
        Servo.View = nullptr;
        RabbitStuff::ClosePort();
        controller.reset();
    }

    // The proof tester's Break runs no experiment, not even the wait before
    // one: only the residual load on the cell is looked at.
    void proofTesterBreakOnlyLooksAtTheResidualLoad() {
        StartAs(ProgramKind::Quillo);
        const ControllerConfig config = Config(RigMode::Strip, 5);
        auto controller = ConnectSimulatedController(config);
        QVERIFY(controller);
        Param.WaitBeforeBreak = 5;
        {
            frmMain window;
            window.Load();
            QVERIFY(CalibrateFromTruth(config.rig.cells[0], 32));
            QCOMPARE(controller->Control("load 1").left(2), QString("ok"));
            ApTimer::WaitMs(200);
            QVERIFY(window.Button("cmdBreak")->isEnabled());
            const int rows = Data.grdResults.Rows();
            dialogs->Expect("TARE/ZERO LOAD");
            window.Button("cmdBreak")->click();
            QVERIFY(dialogs->Last().text.startsWith("Information: The residual load (1.0"));
            QCOMPARE(Motor.MotorPosition, 0);
            QVERIFY(window.moving->lblCaption->text().isEmpty());
            QCOMPARE(Data.grdResults.Rows(), rows);
        }
        Servo.View = nullptr;
        RabbitStuff::ClosePort();
        controller.reset();
    }
};

KORVANE_UI_TEST(ForcePlotTest)
#include "tst_force_plot.moc"
