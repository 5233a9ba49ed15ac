// The debug window against the simulated System Controller inside the
// program: the input bits follow the rig's lines as the operator works them,
// the load sums come from the controller's converter, the loader buttons
// move the simulated loader, the plot shows the last load-cell move's
// samples, and the Options window opens it on every controller apparatus.

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QXYSeries>
#include <QtTest>
#include <memory>

#include "auto/Loader.h"
#include "hw/ApTimer.h"
#include "hw/Drive.h"
#include "hw/LoaderPort.h"
#include "hw/controller/RabbitStuff.h"
#include "params/Parameters.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "sim/sc/InProcessController.h"
#include "support/QtTestServices.h"
#include "support/TensileSetUp.h"
#include "support/UiTest.h"
#include "tension/CaptureRing.h"
#include "ui/frmBigPlot.h"
#include "ui/frmDebug.h"
#include "ui/frmOptions.h"

class DebugWindowTest : public QObject {
    Q_OBJECT

private:
    QtTestServices services;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<InProcessController> controller;

    void StartOn(ProgramKind kind, RigMode mode) {
        services.Start(kind);
        dialogs = services.dialogs.get();
        ApTimer::Initialise();
        controller = std::make_unique<InProcessController>(services.clock, Config(mode, 3), 1);
        Svc().serial = controller.get();
        QVERIFY(RabbitStuff::OpenControllerPort(1));
        RabbitGlobals.Found = true;
        QVERIFY(DriveCountingFromZero());
    }
    QStringList OutputLines(const frmDebug& window) {
        return window.txtOutput->toPlainText().split('\n', Qt::SkipEmptyParts);
    }
    int InputByte() {
        return controller->WithModel([](ControllerModel& m) { return m.InputByte(); });
    }

private Q_SLOTS:
    void cleanup() {
        RabbitStuff::ClosePort();
        controller.reset();
        Capture = CaptureRing{};
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // InPort lists the eight bits whenever the byte changes, and only then;
    // Stop ends the listing. The label shows the byte in decimal.
    void bitLinesFollowTheRigsLines() {
        StartOn(ProgramKind::Mavek, RigMode::Strip);
        frmDebug window;
        window.show();
        QTRY_COMPARE(window.lblInput->text(), QString("Rabbit input byte : 0"));
        window.cmdTest->click();
        QCOMPARE(window.cmdTest->text(), QString("Stop"));
        QTRY_COMPARE(OutputLines(window).size(), 8);
        QCOMPARE(OutputLines(window),
                 QStringList({"0 bit 0 LpI / Jog+", "0 bit 1 Key", "0 bit 2 Jog-",
                              "0 bit 3 Disable / Use Fan", "0 bit 4 Close Limit",
                              "0 bit 5 Open Limit", "0 bit 6 Break", "0 bit 7 Contact"}));
        QTest::qWait(3 * frmDebug::kPollMs);
        QCOMPARE(OutputLines(window).size(), 8);  // nothing changed, nothing written

        // Local control holds both limit lines active; the key is bit 1.
        QVERIFY(controller->Control("local on").startsWith("ok"));
        QVERIFY(controller->Control("key on").startsWith("ok"));
        QCOMPARE(InputByte(), 0x32);
        QTRY_VERIFY(OutputLines(window).size() >= 16);
        const QStringList last = OutputLines(window).mid(OutputLines(window).size() - 8);
        QCOMPARE(last.value(1), QString("1 bit 1 Key"));
        QCOMPARE(last.value(4), QString("1 bit 4 Close Limit"));
        QCOMPARE(last.value(5), QString("1 bit 5 Open Limit"));
        for (int bit : {0, 2, 3, 6, 7}) QVERIFY2(last.value(bit).startsWith("0 bit "), qPrintable(last.value(bit)));
        QTRY_COMPARE(window.lblInput->text(), QString("Rabbit input byte : 50"));

        window.cmdTest->click();
        QCOMPARE(window.cmdTest->text(), QString("InPort"));
        const int lines = OutputLines(window).size();
        QVERIFY(controller->Control("local off").startsWith("ok"));
        QTest::qWait(3 * frmDebug::kPollMs);
        QCOMPARE(OutputLines(window).size(), lines);
        QTRY_COMPARE(window.lblInput->text(), QString("Rabbit input byte : 2"));
    }

    // The load sums are the controller's, set up for a load-cell move: a
    // hanging 2 N reads as 64 samples of 150 + 35 × 2 au.
    void loadSumLinesComeFromTheController() {
        StartOn(ProgramKind::Kortel, RigMode::Tensile);
        QVERIFY(controller->Control("load 2").startsWith("ok"));
        services.clock.AdvanceSeconds(0.5);  // the mass has hung still a while
        frmDebug window;
        window.txtOutput->setPlainText("left over");
        window.cmdControls->click();
        const QStringList lines = OutputLines(window);
        QCOMPARE(lines.size(), 10);
        QCOMPARE(controller->WithModel([](ControllerModel& m) { return m.Samples(); }), 64);
        const QRegularExpression pattern("^loadsum (\\d+)  max (\\d+)$");
        for (const QString& line : lines) {
            const QRegularExpressionMatch match = pattern.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            QVERIFY2(std::abs(match.captured(1).toDouble() / 64 - 220) < 3, qPrintable(line));
        }
    }

    // Insert, Slacken and Discard run the loader's actions once on the
    // simulated loader; the timed turn runs the chosen motor only.
    void loaderButtonsMoveTheSimulatedLoader() {
        StartOn(ProgramKind::BivanePro, RigMode::Bend);
        Param.InsertLength = 30;
        Param.SlackenLength = 3;
        LoaderTakeStoredInsert();
        frmDebug window;
        auto loader = [this] {
            return controller->WithModel([](ControllerModel& m) { return m.Loader(); });
        };
        auto fibers = [this] {
            return controller->WithModel([](ControllerModel& m) { return m.Rig().UnbrokenFibers(); });
        };
        window.cmdInsert->click();
        QCOMPARE(loader().Inserts(), 1);
        QCOMPARE(fibers(), 1);
        const double inserted = loader().InsertedMm();
        window.cmdSlacken->click();
        QVERIFY(loader().InsertedMm() > inserted + 2);
        window.cmdDiscard->click();
        QCOMPARE(loader().Withdrawals(), 1);
        QCOMPARE(loader().Discards(), 1);
        QCOMPARE(fibers(), 0);
        QCOMPARE(LoaderPort.LoaderOutput, uint8_t(0));  // released

        const int motor1 = loader().HalfSteps(1);
        const int motor2 = loader().HalfSteps(2);
        window.txtPeriod->setText("1.3");
        window.chkMotor2->setChecked(true);
        window.cmdLoader->click();
        const QString done = OutputLines(window).value(0);
        const QRegularExpressionMatch match =
            QRegularExpression("^Done: (\\d+\\.\\d{3}) s$").match(done);
        QVERIFY2(match.hasMatch(), qPrintable(done));
        QVERIFY2(std::abs(match.captured(1).toDouble() - 1.3) < 0.05, qPrintable(done));
        QCOMPARE(loader().HalfSteps(1), motor1);
        QCOMPARE(std::abs(loader().HalfSteps(2) - motor2), 2 * kLoaderStepsPerTurn);
        QCOMPARE(LoaderPort.LoaderOutput, uint8_t(0));
    }

    // Without samples the plot says so; with them, it shows every one in
    // time order in the large plot window.
    void plotShowsTheLastLoadCellMovesSamples() {
        StartOn(ProgramKind::Kortel, RigMode::Tensile);
        frmDebug window;
        dialogs->Expect("NOTHING TO PLOT");
        window.cmdPlot->click();

        CaptureStart(0.1f);
        const double times[] = {5.2, 5.0, 5.1};  // as a wrapped ring would hold them
        const double loads[] = {3.0, 1.0, 2.0};
        for (size_t i = 0; i < 3; ++i) {
            Capture.time[i] = times[i];
            Capture.load[i] = loads[i];
        }
        Capture.next = 3;
        CaptureStop();
        QList<QPointF> shown;
        QString title;
        QTimer::singleShot(0, [&] {
            auto* plot = qobject_cast<frmBigPlot*>(QApplication::activeModalWidget());
            if (!plot)
                return;
            title = plot->windowTitle();
            const auto series = plot->MSChart1->chart()->series();
            if (!series.isEmpty())
                if (auto* xy = qobject_cast<QXYSeries*>(series.front()))
                    shown = xy->points();
            plot->cmdExit->click();
        });
        window.cmdPlot->click();
        QCOMPARE(title, QString("LOAD vs TIME"));
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.value(0), QPointF(0, 1.0));
        QVERIFY(std::abs(shown.value(1).x() - 0.1) < 1e-9 && shown.value(1).y() == 2.0);
        QVERIFY(std::abs(shown.value(2).x() - 0.2) < 1e-9 && shown.value(2).y() == 3.0);
    }

    // The Options window opens the debug window on a System Controller
    // apparatus and has no such button on the direct drive.
    void optionsOpenTheDebugWindowOnControllerApparatus() {
        const ProgramKind kinds[] = {ProgramKind::BivanePro, ProgramKind::Kortel,
                                     ProgramKind::Mavek, ProgramKind::Draxo};
        for (ProgramKind kind : kinds) {
            services.Start(kind);
            QVERIFY(Prog.Rabbit);
            frmOptions options;
            QVERIFY(!options.cmdDebug->isHidden());
            bool opened = false;
            QTimer::singleShot(0, [&] {
                if (auto* debug = qobject_cast<frmDebug*>(QApplication::activeModalWidget())) {
                    opened = true;
                    debug->cmdDone->click();
                }
            });
            options.cmdDebug->click();
            QVERIFY(opened);
            QVERIFY2(services.Finish().isEmpty(), "");
        }
        services.Start(ProgramKind::BivaneDirect);
        QVERIFY(!Prog.Rabbit);
        frmOptions options;
        QVERIFY(options.cmdDebug->isHidden());
    }
};

KORVANE_UI_TEST(DebugWindowTest)
#include "tst_debug_window.moc"
