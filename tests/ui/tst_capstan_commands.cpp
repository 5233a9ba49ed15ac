// The tension tester's main-window commands against the simulated System
// Controller on a pseudo-terminal: Load brings the capstans together after
// setting the servo back to factor 1, Zero resets the servo too, the
// residual load after an experiment is pointed out, and the servo's box
// shows its whole log with the cursor at the end.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>
#include <cmath>

#include "hw/ApTimer.h"
#include "hw/Drive.h"
#include "hw/LoadCellPort.h"
#include "hw/Motor.h"
#include "hw/controller/RabbitStuff.h"
#include "loadcell/LoadAdc.h"
#include "motion/MoveCommands.h"
#include "params/Parameters.h"
#include "platform/QtSerialLink.h"
#include "platform/SteadyClock.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "sim/sc/PtyServer.h"
#include "support/QtTestServices.h"
#include "support/TensileControllerLine.h"
#include "support/UiTest.h"
#include "tension/Servo.h"
#include "ui/frmMain.h"
#include "ui/frmMoving.h"

class CapstanCommandsTest : public QObject {
    Q_OBJECT

private:
    QtTestServices services;
    ScriptedDialogs* dialogs = nullptr;
    SteadyClock steady;
    TensileControllerLine line;

    void Hang(double newtons) { line.HangNewtons(newtons); }
    // The factor the controller drives with, once a status request has let
    // its clock past the delay a new "v" takes.
    double ControllerFactor() {
        loadADC::ReadSignal();
        return line.server->WithModel([](ControllerModel& m) { return m.SpeedFactor(); });
    }
    // The channel calibrated as the simulated cell really is.
    void CalibrateFromTruth() {
        CalibrationRecord& record = loadADC::ActiveRecord();
        record.m = QString::number(line.truth.cells[0].slope);
        record.dm = "0.01";
        record.c = QString::number(line.truth.cells[0].offset);
        record.dc = "0.1";
        loadADC::ConfigureLoadSampling(-1, 64);
    }
    // The capstans somewhere apart, the controller counting from there.
    void PutCapstansAt(int32_t position) {
        Motor.MotorPosition = position;
        QVERIFY(TheDrive().SetPosition(position));
    }

private Q_SLOTS:
    void init() {
        services.Start(ProgramKind::Kortel);
        dialogs = services.dialogs.get();
        Svc().clock = &steady;  // the controller lives on the far side of a real line
        ApTimer::Initialise();
        const QString lineError = line.Open();
        QVERIFY2(lineError.isEmpty(), qPrintable(lineError));
        ConnectDrive();
        loadADC::LoadCalibrations();
        Param.Noisy = false;
        Param.MaxStepRate = 2000;
    }
    void cleanup() {
        Servo.View = nullptr;
        line.Close();
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // Load, Zero, Go to and Break are there once the controller is.
    void loadAndBreakAreOn() {
        frmMain window;
        window.Load();
        QVERIFY(window.Button("cmdLoad")->isEnabled());
        QVERIFY(window.Button("cmdZero")->isEnabled());
        QVERIFY(window.Button("cmdGoto")->isEnabled());
        QVERIFY(window.Button("cmdBreak")->isEnabled());
        QCOMPARE(window.Button("cmdLoad")->text(), QString("&Load fiber"));
    }

    // From either side of the load position the capstans come together at
    // 0; a servo factor left from before is taken back to 1 and the box is
    // emptied first.
    void loadBringsTheCapstansTogetherWithTheServoReset() {
        frmMain window;
        window.Load();
        for (int32_t start : {600, -300}) {
            PutCapstansAt(start);
            TheLoadCellPort()->SendSpeedFactor(2);
            QCOMPARE(ControllerFactor(), 2.0);
            window.ShowServoInfo("Kp 1.20\r\nErr 0.10\r\n");
            Servo.StepCount = 7;
            QStringList captions;
            services.pump.onEveryPump = [&] {
                if (window.moving->isVisible() &&
                    !captions.contains(window.moving->lblCaption->text()))
                    captions << window.moving->lblCaption->text();
            };
            window.Button("cmdLoad")->click();
            services.pump.onEveryPump = nullptr;
            QCOMPARE(captions, QStringList({"MOVING TO FIBER LOAD POSITION"}));
            QCOMPARE(Motor.MotorPosition, kCapstanLoadPosition);
            QCOMPARE(window.lblPosition->text(), QString("0"));
            QCOMPARE(ControllerFactor(), 1.0);
            QCOMPARE(Servo.StepCount, 0);
            QCOMPARE(window.txtServoInfo->toPlainText(), QString());
        }
        // At the load position already: nothing moves.
        QStringList captions;
        services.pump.onEveryPump = [&] {
            if (window.moving->isVisible())
                captions << window.moving->lblCaption->text();
        };
        window.Button("cmdLoad")->click();
        services.pump.onEveryPump = nullptr;
        QVERIFY(captions.isEmpty());
    }

    // Zero resets the servo before the zero window opens.
    void zeroResetsTheServoFirst() {
        frmMain window;
        window.Load();
        TheLoadCellPort()->SendSpeedFactor(3);
        QVERIFY(std::abs(ControllerFactor() - 3) < 1e-6);
        Motor.ZeroValid = true;  // the window may be left at once
        double factorWhileOpen = 0;
        QTimer::singleShot(0, [&] {
            QWidget* zeroWindow = QApplication::activeModalWidget();
            QVERIFY(zeroWindow != nullptr);
            QCOMPARE(zeroWindow->objectName(), QString("zero"));
            factorWhileOpen = ControllerFactor();
            zeroWindow->close();
        });
        window.Button("cmdZero")->click();
        QCOMPARE(factorWhileOpen, 1.0);
    }

    // Above 0.2 N left on the cell after an experiment the person is told;
    // at or below it, nothing.
    void aResidualLoadIsPointedOut() {
        CalibrateFromTruth();
        Hang(1.0);
        dialogs->Expect("TARE/ZERO LOAD");
        TellResidualLoad();
        const QString text = dialogs->Last().text;
        QVERIFY2(text.startsWith("Information: The residual load (") &&
                     text.endsWith(" N) is not zero.\rYou might need to tare/zero the load"),
                 qPrintable(text));
        const double shown = text.section('(', 1).section(' ', 0, 0).toDouble();
        QVERIFY2(std::abs(shown - 1.0) < 0.05, qPrintable(text));
        QCOMPARE(dialogs->Last().style, Mb::Information);

        Hang(0.0);
        TellResidualLoad();  // an unexpected box fails the test at cleanup
    }

    // The box holds many lines and keeps its cursor at the end as the log
    // grows, so the newest step is the one in view.
    void theServoBoxShowsTheWholeLogWithTheCursorAtTheEnd() {
        Param.DebugMode = true;
        frmMain window;
        window.Load();
        window.show();
        QVERIFY(window.txtServoInfo->isVisible());
        std::string text = "Kp 1.20  Ki 2.40\r\n";
        for (int step = 1; step <= 30; ++step) {
            text += "Err  0.10 step " + std::to_string(step) + "\r\n";
            window.ShowServoInfo(text);
        }
        QCOMPARE(window.txtServoInfo->document()->blockCount(), 32);  // the last line is empty
        QCOMPARE(window.txtServoInfo->document()->findBlockByNumber(30).text(),
                 QString("Err  0.10 step 30"));
        QVERIFY(!window.txtServoInfo->toPlainText().contains('\r'));
        QCOMPARE(window.txtServoInfo->textCursor().position(),
                 window.txtServoInfo->document()->characterCount() - 1);
        // The servo's own messages reach this box.
        PrepareServo();
        QCOMPARE(window.txtServoInfo->toPlainText(), QString());
    }
};

KORVANE_UI_TEST(CapstanCommandsTest)
#include "tst_capstan_commands.moc"
