// The calibration windows driven by their controls against the simulated
// System Controller on a pseudo-terminal: a whole calibration from hanging
// masses to the live load, the calibration file saved and read back, and
// the large plot window.

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QXYSeries>
#include <QtTest>
#include <cmath>

#include "startup/ProgramEnd.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/controller/RabbitStuff.h"
#include "loadcell/CalibrationCommands.h"
#include "loadcell/LoadAdc.h"
#include "params/NumberText.h"
#include "params/Parameters.h"
#include "platform/QtSerialLink.h"
#include "platform/SteadyClock.h"
#include "sim/sc/PtyServer.h"
#include "support/QtTestServices.h"
#include "support/TensileControllerLine.h"
#include "support/TestDoubles.h"
#include "support/UiTest.h"
#include "ui/frmBigPlot.h"
#include "ui/frmLoadCalibrate.h"
#include "ui/frmLoadCalibrateMain.h"
#include "ui/frmMain.h"

namespace {

double Number(const QString& text) {
    double value = NAN;
    IsNumeric(text, &value);
    return value;
}

}  // namespace

class CalibrationWindowsTest : public QObject {
    Q_OBJECT

private:
    QtTestServices services;
    ScriptedDialogs* dialogs = nullptr;
    SteadyClock steady;
    TensileControllerLine line;

    void Hang(double kg) { line.HangNewtons(kg * kGravity); }

private Q_SLOTS:
    void init() {
        services.Start(ProgramKind::Kortel);
        dialogs = services.dialogs.get();
        Svc().clock = &steady;  // the controller lives on the far side of a real line
        ApTimer::Initialise();
        const QString lineError = line.Open();
        QVERIFY2(lineError.isEmpty(), qPrintable(lineError));
        loadADC::LoadCalibrations();
    }
    void cleanup() {
        line.Close();
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void aWholeCalibrationRecoversTheSimulatorsLoadCell() {
        frmLoadCalibrateMain main;
        main.show();
        QCOMPARE(main.optChannel[0]->text(), QString("Channel 0"));
        QCOMPARE(main.lblParameters->text(), QString("uncalibrated"));
        {
            frmLoadCalibrate window(&main);
            window.show();
            QCOMPARE(window.Label5->text(), QString("signal:\nmaps to:"));
            window.txtSerialNumber->setText("LC-77");
            window.txtSerialNumber_Change("LC-77");
            window.txtSerialNumber_Change("LC,77");  // a comma is refused
            QCOMPARE(LoadCell.NewCalibration.serial, QString("LC-77"));
            window.optUnits[1]->click();  // grams
            // Ten points: the fit's own standard errors rest on eight degrees
            // of freedom.
            for (double grams :
                 {0.0, 500.0, 1000.0, 1500.0, 2000.0, 2500.0, 3000.0, 3500.0, 4000.0, 4500.0}) {
                Hang(grams / 1000);
                window.txtLoad->setText(QString::number(grams));
                window.cmdAddPoint->click();
            }
            QCOMPARE(window.grdCal->rowCount(), 10);
            QCOMPARE(window.grdCal->item(4, 2)->text(), QString("19.620  "));
            auto* signal = qobject_cast<QXYSeries*>(window.MSChart1->chart()->series().front());
            QCOMPARE(signal->count(), 10);
            QVERIFY(window.lblParametersNew->text().startsWith("Serial # LC-77:  slope 35."));

            window.tmrCal_Timer();
            QVERIFY2(window.lblSignal->text().contains(" au\n"),
                     qPrintable(window.lblSignal->text()));
            const QString live = window.lblSignal->text();
            QVERIFY2(live.endsWith(" N"), qPrintable(live));
            QVERIFY2(std::abs(Number(live.section('\n', 1).chopped(2)) - 4.5 * kGravity) < 0.03,
                     qPrintable(live));

            dialogs->Expect("USE NEW CALIBRATION", Mb::Yes);
            window.cmdFinish->click();
        }
        const CalibrationRecord& record = loadADC::ActiveRecord();
        const LoadCellTruth& cell = line.truth.cells[0];
        QVERIFY2(std::abs(Number(record.m) - cell.slope) < 2 * Number(record.dm),
                 qPrintable(record.m + " ± " + record.dm));
        QVERIFY2(std::abs(Number(record.c) - cell.offset) < 2 * Number(record.dc),
                 qPrintable(record.c + " ± " + record.dc));
        QCOMPARE(services.settings.values.value("KORTEL/CalibrationUnits"), QString("1"));

        main.optChannel_Click(0);
        QVERIFY(main.optChannel[0]->text().startsWith("Channel 0: range  "));
        QVERIFY(main.optChannel[0]->text().endsWith(" N"));
        Hang(1.5);
        main.tmrDisplayLoad_Timer();
        QCOMPARE(main.lblLoad->text(), QString("Load =  14.72 N"));

        // Saved and read back.
        QTemporaryDir dir;
        const QString path = dir.filePath("lc77.cal");
        dialogs->ExpectInput("SAVE CALIBRATION PARAMETERS", path);
        main.cmdSaveParameters->click();
        const QString saved = loadADC::CalibrationToText(record);
        loadADC::InitCalibrationRecord(LoadCell.Records[0], 0);
        dialogs->ExpectInput("READ CALIBRATION PARAMETERS FROM FILE", path);
        main.cmdLoadParameters->click();
        QCOMPARE(loadADC::CalibrationToText(LoadCell.Records[0]), saved);

        main.cmdDone->click();
        QCOMPARE(services.settings.values.value("KORTEL/CalibrationData0"), saved);
    }

    // Masses are hung on the simulated apparatus through its panel, a window
    // of its own: while a calibration window is up it must take clicks, the
    // windows the calibration window was opened from must not.
    void theApparatusPanelStaysUsableWhileACalibrationWindowIsUp() {
        QWidget owner;
        auto* ownerButton = new QPushButton("owner", &owner);
        QWidget panel;
        auto* panelButton = new QPushButton("hang a mass", &panel);
        int ownerClicks = 0, panelClicks = 0;
        connect(ownerButton, &QPushButton::clicked, [&] { ++ownerClicks; });
        connect(panelButton, &QPushButton::clicked, [&] { ++panelClicks; });
        for (QWidget* w : {&owner, &panel}) {
            w->resize(200, 100);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
        auto clickBoth = [&] {
            for (QPushButton* b : {ownerButton, panelButton})
                QTest::mouseClick(b->window()->windowHandle(), Qt::LeftButton, {},
                                  b->mapTo(b->window(), b->rect().center()));
        };
        clickBoth();
        QCOMPARE(ownerClicks, 1);  // the clicks reach windows nothing blocks
        QCOMPARE(panelClicks, 1);

        frmLoadCalibrateMain main(&owner);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        clickBoth();
        QCOMPARE(ownerClicks, 1);
        QCOMPARE(panelClicks, 2);
        {
            frmLoadCalibrate window(&main);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            clickBoth();
            QCOMPARE(ownerClicks, 1);
            QCOMPARE(panelClicks, 3);
            window.hide();
        }
        main.hide();
    }

    void theMainWindowStaysOpenWhileUncalibrated() {
        frmLoadCalibrateMain main;
        main.show();
        dialogs->Expect("LOAD CELL NOT CALIBRATED", Mb::Yes);
        main.cmdDone->click();
        QVERIFY(main.isVisible());
        dialogs->Expect("LOAD CELL NOT CALIBRATED", Mb::No);
        QDialog& dialog = main;
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, dialog.done(QDialog::Rejected));
        QCOMPARE(services.process.exits, QList<int>{kEndedStatus});
    }

    // The live reading's timer holds the line for a moment now and then; a
    // click on Add point in that moment waits for it instead of failing.
    void aPointClickedDuringTheLiveReadingWaitsForIt() {
        frmLoadCalibrateMain main;
        frmLoadCalibrate window(&main);
        window.show();
        Hang(1.0);
        window.txtLoad->setText("1");
        RabbitGlobals.CommandInProgress = true;  // the timer's exchange under way
        window.cmdAddPoint->click();
        QTest::qWait(60);
        QCOMPARE(window.grdCal->rowCount(), 0);
        RabbitGlobals.CommandInProgress = false;
        QTRY_COMPARE(window.grdCal->rowCount(), 1);
        QCOMPARE(window.grdCal->item(0, 2)->text(), QString("9.810  "));
        window.hide();
    }

    // Each activation of the main window while the cell has no calibration
    // offers the calibration; activations that come while the offer is up
    // (the box closing, the calibration window opening) must not stack box
    // on box and window on window.
    void theMainWindowOffersTheCalibrationOnceAtATime() {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        int calibrationWindows = 0;
        dialogs->Expect("THE LOAD CELL IS NOT CALIBRATED");
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            auto* calibration = qobject_cast<frmLoadCalibrateMain*>(QApplication::activeModalWidget());
            if (!calibration)
                return;
            ++calibrationWindows;
            // The main window is activated again while the calibration window is up.
            for (int i = 0; i < 3; ++i) {
                QEvent activation(QEvent::ActivationChange);
                QApplication::sendEvent(&window, &activation);
            }
            QTest::qWait(50);
            CalibrationRecord& record = loadADC::ActiveRecord();
            record.m = "35";
            record.dm = "0.01";
            record.c = "100";
            record.dc = "0.1";
            calibration->cmdDone->click();
        });
        poll.start();
        QEvent activation(QEvent::ActivationChange);
        QApplication::sendEvent(&window, &activation);
        QApplication::sendEvent(&window, &activation);
        QTRY_COMPARE(calibrationWindows, 1);
        QTest::qWait(100);
        QCOMPARE(calibrationWindows, 1);
        poll.stop();
        window.hide();
    }

    void theLargePlotShowsAPointAndKeepsItsPlace() {
        frmLoadCalibrate window;
        for (double kg : {0.0, 1.0, 2.0}) {
            Hang(kg);
            window.txtLoad->setText(QString::number(kg));
            window.cmdAddPoint->click();
        }
        {
            frmBigPlot plot(window.MSChart1->chart());
            auto* copy = qobject_cast<QXYSeries*>(plot.MSChart1->chart()->series().front());
            QCOMPARE(copy->count(), 3);
            plot.ShowPoint(1, 2, 9.81, 493.5);
            QCOMPARE(plot.lblPoint->text(), QString("Series 1, index 2, coordinates (9.81,493.5)"));
            // The charts hold single-precision values: shown as such, not
            // with the digits widening them gives.
            plot.ShowPoint(1, 5, double(19.62f), double(-0.37f));
            QCOMPARE(plot.lblPoint->text(), QString("Series 1, index 5, coordinates (19.62,-0.37)"));
            plot.setGeometry(100, 120, 700, 500);
        }
        frmBigPlot again(window.MSChart2->chart());
        QCOMPARE(again.geometry().size(), QSize(700, 500));
    }
};

KORVANE_UI_TEST(CalibrationWindowsTest)
#include "tst_calibration.moc"
