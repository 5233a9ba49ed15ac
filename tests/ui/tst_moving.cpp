// The moving window and the main window's move commands on the simulated
// bend rig: Load fibers opens to the load position with the window up, keys
// stop an unlocked move and only Enter a locked one, and Go to asks first.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/Drive.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "motion/Motion.h"
#include "params/Parameters.h"
#include "sim/SimulatedPortIo.h"
#include "support/DirectDriveFixture.h"
#include "support/QtTestServices.h"
#include "support/UiTest.h"
#include "ui/frmMain.h"
#include "ui/frmMoving.h"

// Tests for the moving window; every slot runs against a fresh simulated bend rig connected
// through the direct drive.
class MovingWindowTest : public QObject {
    Q_OBJECT

private:
    QtTestServices services;
    ScriptedDialogs* dialogs = nullptr;
    // Owned by the test; the services get only a raw pointer, so init() makes a new port before
    // each start.
    std::unique_ptr<SimulatedPortIo> port;

    // A key pressed on the moving window's stop button `seconds` into a move.
    void KeyAt(frmMain& window, double seconds, int key) {
        // Schedules the key press on the event pump at the simulated clock's current time plus the
        // delay in nanoseconds, so 0.1 s becomes 100,000,000. The window is captured by reference
        // and must outlive the move.
        services.pump.At(services.clock.Peek() + int64_t(seconds * 1e9),
                         [&window, key] { QTest::keyClick(window.moving->cmdStop, Qt::Key(key)); });
    }

private Q_SLOTS:
    void init() {
        port = std::make_unique<SimulatedPortIo>(services.clock, BendRigConfig{});
        services.Start(ProgramKind::BivaneDirect, port.get());
        dialogs = services.dialogs.get();
        // The timer is initialised and the step rate raised before the drive is connected, and the
        // connection must succeed for every test.
        ApTimer::Initialise();
        Param.MaxStepRate = 6000;
        QVERIFY(ConnectDirectDrive(*port));
    }
    void cleanup() {
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void loadFibersOpensToTheLoadPositionWithTheWindowUp() {
        frmMain window;
        window.Load();
        // With these values the load position works out to 10000 steps, which the checks below
        // expect.
        Param.LoadGap = 10;
        Param.MicronsPerStep = 1;
        QString caption;
        // Keeps the last caption seen while the moving window was up, so the caption shown during
        // the move can be checked once it has closed.
        services.pump.onEveryPump = [&] {
            if (window.moving->isVisible())
                caption = window.moving->lblCaption->text();
        };
        window.Button("cmdLoad")->click();
        services.pump.onEveryPump = nullptr;
        QCOMPARE(caption, QString("MOVING TO FIBER LOAD POSITION"));
        QCOMPARE(Motor.MotorPosition, int32_t(10000));
        QCOMPARE(window.lblPosition->text(), QString("10000"));
        QVERIFY(!window.moving->isVisible());
        // Already there (or beyond): nothing moves.
        const int64_t steps = port->Rig().StepsTaken();
        window.Button("cmdLoad")->click();
        QCOMPARE(port->Rig().StepsTaken(), steps);
    }

    void anyKeyStopsAnUnlockedMoveAndOnlyEnterALockedOne() {
        frmMain window;
        window.Load();
        // An unlocked move stops at the first key, here an X pressed 0.1 s in.
        KeyAt(window, 0.1, Qt::Key_X);
        QCOMPARE(Move(50000, 1000, 0, 0, "Opening"), MoveResult::StoppedByUser);
        QCOMPARE(window.moving->lblHint->text(),
                 QString("Press any key or click the button to stop the motor."));

        // Locked: the X at 0.1 s is ignored and only the Return at 0.2 s stops the move.
        Param.LockKeyboardWhenMoving = true;
        KeyAt(window, 0.1, Qt::Key_X);
        KeyAt(window, 0.2, Qt::Key_Return);
        const int32_t start = Motor.MotorPosition;
        QCOMPARE(Move(start + 50000, 1000, 0, 0, "Opening"), MoveResult::StoppedByUser);
        // More than 150 steps past the start shows the move carried on after the X.
        QVERIFY(Motor.MotorPosition - start > 150);  // the X did not stop it
        QVERIFY(window.moving->chkLockKeyboard->isChecked());
        QCOMPARE(window.moving->lblHint->text(),
                 QString("Press the enter key or click the button to stop the motor."));
    }

    void unlockingDuringTheMoveChangesTheHintAndTheKeys() {
        frmMain window;
        window.Load();
        Param.LockKeyboardWhenMoving = true;
        // 100,000,000 ns is 0.1 s into the move.
        services.pump.At(services.clock.Peek() + 100'000'000, [&window] {
            window.moving->chkLockKeyboard->click();
            // Either the stop button has focus, or the moving window is not the active window.
            QVERIFY(window.moving->cmdStop->hasFocus() || !window.moving->isActiveWindow());
            // Once unlocked, Space is enough to stop the move.
            QTest::keyClick(window.moving->cmdStop, Qt::Key_Space);
        });
        QCOMPARE(Move(50000, 1000, 0, 0, "Opening"), MoveResult::StoppedByUser);
        QVERIFY(!Motion.KeyboardLock);
    }

    void goToAsksForTheTargetAndMovesThere() {
        frmMain window;
        window.Load();
        // The input dialog answers 2500, and the motor must end there.
        dialogs->ExpectInput("Goto faceplate separation (in steps)", "2500");
        window.Button("cmdGoto")->click();
        QCOMPARE(Motor.MotorPosition, int32_t(2500));
        QCOMPARE(window.lblPosition->text(), QString("2500"));
        // Beyond the travel limit: the validator's message, then a cancel.
        dialogs->ExpectInput("Goto faceplate separation (in steps)", "250000")
            .Expect("Value outside range of -200000 to 200000")
            .ExpectInput("Goto faceplate separation (in steps)", "");
        window.Button("cmdGoto")->click();
        // The cancelled Go to leaves the motor where it was.
        QCOMPARE(Motor.MotorPosition, int32_t(2500));
    }
};

KORVANE_UI_TEST(MovingWindowTest)
#include "tst_moving.moc"
