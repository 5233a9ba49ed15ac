// The automatic-mode set-up window as the user meets it: filled from the
// stored settings, the script checked line by line with the failing line
// selected, the counters refused with the window kept open, scripts read and
// saved through the questions, the loader options and manual buttons on the
// simulated rig, the load-cell layout, and the main window's button, whose
// stop works during moves too.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "auto/AutoModeState.h"
#include "auto/Loader.h"
#include "data/DataFile.h"
#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "mechanics/Fiber.h"
#include "motion/Motion.h"
#include "motion/MoveCommands.h"
#include "params/Parameters.h"
#include "sim/SimulatedPortIo.h"
#include "support/DirectDriveFixture.h"
#include "support/QtTestServices.h"
#include "support/UiTest.h"
#include "ui/SetupPanel.h"
#include "ui/frmAuto.h"
#include "ui/frmMain.h"
#include "ui/frmMoving.h"

// Every test starts the services as a BivaneDirect program in init and has cleanup require that
// Finish reports nothing. Each test queues the boxes and file questions it expects on dialogs
// before the click that raises them. Windows are shown and activated first so that focus and
// selection checks hold.
class AutoWindowTest : public QObject {
    Q_OBJECT

private:
    // Started again by a test that needs another program kind, so a test runs with whichever kind
    // was started last.
    QtTestServices services;
    // Taken from services on every Start, so it always points at the scripted dialogs of the
    // current start.
    ScriptedDialogs* dialogs = nullptr;
    // One folder for the whole test object: scripts, data files and reports of different tests
    // share it, so tests pick their own file names.
    QTemporaryDir dir;

    void Start(ProgramKind kind) {
        services.Start(kind);
        dialogs = services.dialogs.get();
    }
    // The result is whether the window became active; the focus checks later in a test depend on
    // it, so callers wrap it in QVERIFY.
    static bool Show(QWidget& window) {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    // Gives an empty array when the file cannot be opened, so a missing file shows up as a failed
    // comparison with the expected bytes rather than an error here.
    static QByteArray FileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The simulated rig with its loader, zeroed where the faceplates touch,
    // a data file open and the parameters the run's check recommends.
    void ReadyForARun(SimulatedPortIo& port) {
        ApTimer::Initialise();
        Param.Noisy = false;
        // A failed QVERIFY here returns only from this helper, so callers check
        // QTest::currentTestFailed before going on.
        QVERIFY(ConnectDirectDrive(port));
        InitFiber(true);
        LoaderInit(false);
        LoaderTakeStoredInsert();
        InitDatasheet();
        QVERIFY(file2grd(dir.filePath("auto.dat")));
        // Drives towards the far end until the faceplates touch; the run must end in Contact, not
        // by reaching the target.
        QCOMPARE(Move(-200000, 5000, kStopWatchDisable, 0, "Zero"), MoveResult::Contact);
        // Positions are counted from where the faceplates touch, which the load position of the
        // later tests relies on.
        Motor.MotorPosition = 0;
        Param.MaxStepRate = 6000;
        Param.LoadGap = 20;
        Param.GrooveAngle = 90;
        Param.TestingCount = 1;
    }
    // Run pressed in the set-up window the main window's button opens.
    static void RunFromSetupWindow() {
        // The set-up window is modal, so the caller's click blocks; this zero timer fires inside
        // that window's event loop and presses Start there. It must be queued before the click,
        // and it does nothing if no frmAuto is the active modal window when it fires.
        QTimer::singleShot(0, [] {
            if (auto* window = qobject_cast<frmAuto*>(QApplication::activeModalWidget()))
                window->cmdStart->click();
        });
    }

private Q_SLOTS:
    // A test that needs another kind calls Start again from its own body.
    void init() { Start(ProgramKind::BivaneDirect); }
    void cleanup() {
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // A quoted blank as the file name comes back empty, and the loader is marked attached on
    // opening even though it was stored as detached.
    void opensWithTheStoredSettings() {
        Param.AutoScript = "BREAK 1\r\nExptSpeed 5";
        Param.AutoFileName = "\" \"";
        Param.AutoLoopCount = 2;
        Param.AutoIndex = 3;
        Param.LoaderAttached = false;
        Param.EmailSendEvery = 4;
        frmAuto window;
        QVERIFY(Show(window));
        QCOMPARE(window.windowTitle(), QString("AUTOMATIC MODE SETUP"));
        QCOMPARE(window.ScriptText(), Param.AutoScript);
        QCOMPARE(window.txtAutoLoopCount->text(), QString("2"));
        QCOMPARE(window.txtAutoIndex->text(), QString("3"));
        QCOMPARE(window.txtInsertLength->text(), QString("100"));
        QCOMPARE(window.txtEmailSendEvery->text(), QString("4"));
        QVERIFY(Param.AutoFileName.isEmpty());
        QVERIFY(Param.LoaderAttached);
        QVERIFY(window.chkLoaderAttached->isChecked());
        QVERIFY(!window.chkExtraWideLoader->isEnabled());
        QVERIFY(!window.txtEmailSendEvery->isEnabled());
        QCOMPARE(window.scriptStack->currentWidget(), window.txtScript);
        QCOMPARE(window.cmdStart->toolTip(),
                 QString("Start the automatic program control using the current script"));
        QVERIFY(window.frmTest->isVisible());
        QVERIFY(window.cmdStart->isEnabled());
        QVERIFY(window.cmdEmailSetup->isEnabled());
    }

    // The third line fails. Its selection starts after "BREAK\n" (6 characters) and "ExptSpeed
    // 5\n" (12), so at 18, and covers 7 characters: the three leading spaces and "Bogu".
    void aCheckSelectsTheFailingLine() {
        frmAuto window;
        QVERIFY(Show(window));
        window.txtScript->setPlainText("BREAK\nExptSpeed 5\n   Bogus 3   \nBREAK 2");
        dialogs->Expect("NO SUCH PARAMETER");
        window.cmdCheck->click();
        QCOMPARE(window.scriptStack->currentWidget(), window.txtScript);
        QCOMPARE(window.lstScript->count(), 4);
        QCOMPARE(window.lstScript->currentRow(), 2);
        QCOMPARE(window.txtScript->textCursor().selectedText(), QString("   Bogu"));
        QCOMPARE(window.txtScript->textCursor().selectionStart(), 18);
        QTRY_VERIFY(window.txtScript->hasFocus());
        QCOMPARE(Param.ExptSpeed, 5.0);  // the lines before it were applied

        // A clean script leaves the last line selected and stores the text with CRLF line ends.
        window.txtScript->setPlainText("ExptSpeed 7\nALL:\nBreak 1\nExptSpeed 9");
        dialogs->Expect("No errors");
        window.cmdCheck->click();
        QCOMPARE(window.lstScript->currentRow(), 3);
        QCOMPARE(Param.ExptSpeed, 9.0);
        QCOMPARE(Param.AutoScript, QString("ExptSpeed 7\r\nALL:\r\nBreak 1\r\nExptSpeed 9"));

        // A script without any BREAK section is refused, and the text editor stays in front.
        window.txtScript->setPlainText("ExptSpeed 7");
        dialogs->Expect("At least one BREAK section must be defined");
        window.cmdCheck->click();
        QCOMPARE(window.scriptStack->currentWidget(), window.txtScript);
    }

    void leavingTheScriptKeepsEmptyLinesAsABlank() {
        frmAuto window;
        QVERIFY(Show(window));
        // The focus change delivers the focus-out that stores the script; processEvents lets it
        // arrive before the checks.
        window.txtScript->setFocus(Qt::MouseFocusReason);
        window.txtScript->setPlainText("BREAK\n\nExptSpeed 5");
        window.txtAutoIndex->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // The empty middle line is stored as one space.
        QCOMPARE(Param.AutoScript, QString("BREAK\r\n \r\nExptSpeed 5"));
        QCOMPARE(window.ScriptText(), Param.AutoScript);
    }

    void badCountersKeepTheWindowOpen() {
        frmAuto window;
        QVERIFY(Show(window));
        window.txtAutoIndex->setText("abc");
        // Cancel is refused while a counter does not parse: the window stays open and focus goes
        // back to the bad box.
        dialogs->Expect("Bad value for Loop index");
        window.cmdCancel->click();
        QVERIFY(window.isVisible());
        QCOMPARE(dialogs->Last().title, QString("BAD VALUE"));
        QTRY_VERIFY(window.txtAutoIndex->hasFocus());
    }

    void exitOffersToSaveAChangedScript() {
        Param.AutoScript = "BREAK";
        frmAuto window;
        QVERIFY(Show(window));
        window.txtScript->setPlainText("BREAK\nExptSpeed 5");
        const QString path = dir.filePath("new.LDR");
        // Yes to the change question, then the save path; the file holds the text with CRLF and no
        // trailing line end, and the path becomes AutoFileName.
        dialogs->Expect("SCRIPT CHANGED", Mb::Yes).ExpectInput("SAVE LOADER SCRIPT FILE", path);
        window.cmdCancel->click();
        QVERIFY(!window.isVisible());
        QVERIFY(!AutoMode.AutoModeRunning);
        QCOMPARE(FileBytes(path), QByteArray("BREAK\r\nExptSpeed 5"));
        QCOMPARE(Param.AutoFileName, path);
    }

    void readingAScriptAsksAboutTheUnsavedOneFirst() {
        const QString path = dir.filePath("two.LDR");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file ends with CRLF, yet the script shown has no trailing line end.
            file.write("BREAK 1\r\nExptSpeed 500\r\nBREAK 2\r\nExptSpeed 1000\r\n");
        }
        frmAuto window;
        QVERIFY(Show(window));
        window.txtScript->setPlainText("edited");
        // Answer 2 to the unsaved-script question lets the read go ahead without saving the edited
        // text.
        dialogs->Expect("UNSAVED SCRIPT", 2).ExpectInput("READ A SCRIPT FILE", path);
        window.cmdOpen->click();
        QCOMPARE(window.ScriptText(),
                 QString("BREAK 1\r\nExptSpeed 500\r\nBREAK 2\r\nExptSpeed 1000"));
        QCOMPARE(Param.AutoFileName, path);
        // Read and unchanged: leaving asks nothing.
        window.cmdCancel->click();
        QVERIFY(!window.isVisible());
    }

    // With answer 3 to the interrupted-experiment question the window stays open and the loop
    // count is kept. With answer 2 the run starts: the window closes, one loop is left, the index
    // goes back to 1 and the e-mail count is reset.
    void runChecksTheCountersAndTheScript() {
        Param.AutoScript = "BREAK\r\nExptSpeed 5";
        Param.AutoLoopCount = 2;
        Param.AutoIndex = 3;
        AutoMode.EmailSinceLast = 4;
        frmAuto window;
        QVERIFY(Show(window));
        dialogs->Expect("INTERRUPTED AUTOMATIC EXPERIMENT", 3);
        // Called directly rather than through a click.
        window.cmdStart_Click();
        QVERIFY(window.isVisible());
        QCOMPARE(Param.AutoLoopCount, 2);

        dialogs->Expect("INTERRUPTED AUTOMATIC EXPERIMENT", 2);
        window.cmdStart_Click();
        QVERIFY(!window.isVisible());
        QCOMPARE(window.txtAutoLoopCount->text(), QString("1"));
        QCOMPARE(Param.AutoIndex, 1);
        QVERIFY(AutoMode.AutoModeRunning);
        QCOMPARE(AutoMode.EmailSinceLast, int16_t(0));
    }

    void theLoaderOptions() {
        frmAuto window;
        QVERIFY(Show(window));
        // The extra-wide option is enabled only once the wide one is checked.
        window.chkWideLoader->click();
        QVERIFY(Param.WideLoader);
        QVERIFY(window.chkExtraWideLoader->isEnabled());
        window.chkExtraWideLoader->click();
        QVERIFY(Param.ExtraWideLoader);

        dialogs->Expect(
            "This feature is not implemented - the Automatic Loader must be attached "
            "to use automatoc mode.");
        // Unchecking is refused with a critical box, and the box stays checked.
        window.chkLoaderAttached->click();
        QVERIFY(window.chkLoaderAttached->isChecked());
        QVERIFY(Param.LoaderAttached);
        QCOMPARE(dialogs->Last().style, Mb::Critical);

        // Sending mail enables its interval box; one press of the up arrow leaves the interval at
        // 1.
        window.chkEmailSend->click();
        QVERIFY(Param.EmailSend);
        QVERIFY(window.txtEmailSendEvery->isEnabled());
        window.UpDown3->up->click();
        QCOMPARE(Param.EmailSendEvery, int16_t(1));
    }

    void theManualButtonsDriveTheLoader() {
        BendRigConfig config;
        // No fibers are fed, so the loader can be driven without a break following.
        config.fibersPerLoad = [] { return 0; };
        SimulatedPortIo port(services.clock, std::move(config));
        QVERIFY(ConnectDirectDrive(port));
        LoaderInit(false);
        frmAuto window;
        QVERIFY(Show(window));
        window.txtInsertLength->setText("50");
        window.cmdInsert->click();
        QCOMPARE(Param.InsertLength, 50.0f);
        QCOMPARE(port.Loader().Inserts(), 1);
        QVERIFY(!AutoMode.AutoModeRunning);
        // Each manual move ends with the loader's output byte back at 0.
        QCOMPARE(LoaderPort.LoaderOutput, uint8_t(0));  // both motors released
        window.cmdSlacken->click();
        window.cmdDiscard->click();
        QCOMPARE(port.Loader().Withdrawals(), 1);
        QVERIFY(!AutoMode.AutoModeRunning);
        QCOMPARE(LoaderPort.LoaderOutput, uint8_t(0));
        window.cmdCancel->click();
        // The port is a local of this test, so it is cleared before the port goes out of scope.
        Svc().portIo = nullptr;
    }

    void aLoadCellTesterHasNoManualLoaderButtons() {
        // Restarts the services as the load-cell tester.
        Start(ProgramKind::Mavek);
        frmAuto window;
        QVERIFY(Show(window));
        QVERIFY(!window.frmTest->isVisible());
        QCOMPARE(window.frmScript->toolTip(),
                 QString("Edit and run a script for automatic program control"));
        // Its scripts run its strips.
        QVERIFY(window.cmdStart->isEnabled());
        window.txtScript->setPlainText("ALL");
        dialogs->Expect("At least one MAVEK section must be defined");
        window.cmdCheck->click();
    }

    // The tension tester's window: its counter and e-mail boxes are left
    // without asking for settings its catalogue lacks, Exit leaves, and its
    // script is checked against its own settings.
    void aTensionTestersScriptIsCheckedAndTheWindowLeft() {
        // Restarts as the tension tester.
        Start(ProgramKind::Kortel);
        frmAuto window;
        QVERIFY(Show(window));
        // Its scripts run its tension tests.
        QVERIFY(window.cmdStart->isEnabled());
        // Each box is enabled, given 30 and confirmed with Return; no settings question is queued,
        // and the loop count keeps 30 after leaving.
        for (QLineEdit* box : {window.txtAutoLoopCount, window.txtAutoIndex,
                               window.txtEmailSendEvery, window.txtInsertLength}) {
            box->setEnabled(true);
            box->setFocus();
            box->setText("30");
            QTest::keyClick(box, Qt::Key_Return);
        }
        window.txtScript->setFocus();
        window.txtScript->setPlainText("BREAK 1\nExptStressRate 10\nBREAK 2\nExptStressRate 100");
        dialogs->Expect("No errors");
        window.cmdCheck->click();
        QCOMPARE(Param.ExptStressRate, 100.0f);
        // GrooveAngle is not one of this tester's settings, so the whole line is selected as the
        // error.
        window.txtScript->setPlainText("BREAK\nGrooveAngle 90");
        dialogs->Expect("NO SUCH PARAMETER");
        window.cmdCheck->click();
        QCOMPARE(window.txtScript->textCursor().selectedText(), QString("GrooveAngle 90"));
        // No to the change question leaves without saving.
        dialogs->Expect("SCRIPT CHANGED", Mb::No);
        window.cmdCancel->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(Param.AutoLoopCount, 30);
    }

    void theMainWindowButtonOpensTheWindow() {
        frmMain main;
        main.Load();
        QVERIFY(main.Button("cmdAutoMode")->isEnabled());
        bool shown = false;
        // Runs inside the modal set-up window. Auto mode already counts as running while it is
        // shown, and Cancel turns it off again. If the window never opened, shown stays false and
        // the test fails.
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<frmAuto*>(QApplication::activeModalWidget());
            shown = window != nullptr;
            if (window) {
                QVERIFY(AutoMode.AutoModeRunning);
                window->cmdCancel->click();
            }
        });
        main.Button("cmdAutoMode")->click();
        QVERIFY(shown);
        QVERIFY(!AutoMode.AutoModeRunning);
    }

    // The main window during and after a run on the simulated rig with its
    // loader: first stopped by its own button while a fiber is fed, then a
    // whole run of two breaks.
    void theMainWindowRunsTheScriptAndTheSameButtonStopsIt() {
        BendRigConfig config;
        // With no fibers per load the rig's feeding goes on until the loader status changes, which
        // gives the hook time to act.
        config.fibersPerLoad = [] { return 0; };
        SimulatedPortIo port(services.clock, std::move(config));
        ReadyForARun(port);
        if (QTest::currentTestFailed())
            return;
        Param.AutoScript = "AutoLoops 1\r\nBREAK\r\nExptSpeed 500\r\nBREAK\r\n";
        frmMain main;
        main.Load();
        QPushButton* button = main.Button("cmdAutoMode");
        const QString caption = button->text();

        // What the window looks like while a fiber is fed; the first time
        // the button is pressed there.
        struct Seen {
            // The defaults are the opposite of what is expected, so a hook that never ran fails
            // the checks.
            bool loadEnabled = true, menuEnabled = true, stopEnabled = false;
            QString caption, status;
        } seen;
        bool stopWhileFeeding = true;
        // The loader's waits pump events, as the real window's would.
        services.pump.onEveryPump = [&] {
            // The state is recorded only while auto mode runs and the loader reports feeding, so
            // it shows the last feed of the run.
            if (!AutoMode.AutoModeRunning || !Loader.StatusText.contains("Feeding"))
                return;
            seen = {main.Button("cmdLoad")->isEnabled(), main.menuBar()->isEnabled(),
                    button->isEnabled(), button->text(), main.statusBar()->currentMessage()};
            // Only the first feed presses the button, which then acts as stop; the second run is
            // left to finish.
            if (stopWhileFeeding) {
                stopWhileFeeding = false;
                button->click();
            }
        };
        RunFromSetupWindow();
        dialogs->Expect("Check Fiber Position");
        button->click();
        QVERIFY(!seen.loadEnabled);
        QVERIFY(!seen.menuEnabled);
        QVERIFY(seen.stopEnabled);
        QCOMPARE(seen.caption, QString("Stop auto mode"));
        QCOMPARE(seen.status, QString("AUTOMATIC MODE ON: LOOP 1/1, BREAK 1"));
        // Stopped during the first feed: no break, no insert, and every control and the caption
        // are restored.
        QCOMPARE(port.Rig().Breaks().size(), size_t(0));
        QCOMPARE(port.Loader().Inserts(), 0);
        QVERIFY(!AutoMode.AutoModeRunning);
        QCOMPARE(button->text(), caption);
        QVERIFY(main.Button("cmdLoad")->isEnabled());
        QVERIFY(main.menuBar()->isEnabled());
        QCOMPARE(main.statusBar()->currentMessage(), QString("AUTOMATIC MODE OFF"));

        // The second run goes through both BREAK sections of the script.
        RunFromSetupWindow();
        dialogs->Expect("Check Fiber Position");
        dialogs->Expect("Automatic mode finished succesfully.");
        button->click();
        services.pump.onEveryPump = nullptr;
        // The last feed seen was for the second break.
        QCOMPARE(seen.status, QString("AUTOMATIC MODE ON: LOOP 1/1, BREAK 2"));
        QCOMPARE(port.Rig().Breaks().size(), size_t(2));
        QCOMPARE(Data.grdResults.Rows(), 4);  // two headings, two results
        // The result rows carry the script's speed of 500.
        QCOMPARE(Data.grdResults.RowCells(2).value(7), QString("500.0"));
        QVERIFY(main.Button("cmdLoad")->isEnabled());
        QCOMPARE(button->text(), caption);
        QCOMPARE(Param.AutoIndex, 1);
        Svc().portIo = nullptr;
    }
    // The stop button clicked as a person would, while the faceplates close on
    // the first fiber: the moving window lets the click through, the move
    // ends there and the run with it, before any break.
    void theStopButtonWorksDuringAMove() {
        BendRigConfig config;
        config.fibersPerLoad = [] { return 0; };
        SimulatedPortIo port(services.clock, std::move(config));
        ReadyForARun(port);
        if (QTest::currentTestFailed())
            return;
        Param.AutoScript = "AutoLoops 1\r\nBREAK\r\nBREAK\r\n";
        frmMain main;
        main.Load();
        QVERIFY(Show(main));
        QPushButton* button = main.Button("cmdAutoMode");
        const QString caption = button->text();
        // Worked example: with a load position of 3000 steps the click waits until the position is
        // at most 3000 * 2 / 3 = 2000, and afterwards the position must still be above 1500.
        const int32_t loadPosition = LoadPositionSteps();
        bool clicked = false;
        services.pump.onEveryPump = [&] {
            // Clicks once, during a GO TO move while the moving window is shown.
            if (clicked || !main.moving->isVisible() || !Motion.Title.startsWith("GO TO") ||
                Motor.MotorPosition > loadPosition * 2 / 3)
                return;
            clicked = true;
            // Through the main window, where a modal window would hold it.
            QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {},
                              button->mapTo(&main, button->rect().center()));
        };
        RunFromSetupWindow();
        // Set after the timer is queued but before the click; the timer fires only inside the
        // modal window's loop, so the run sees this value.
        Param.AutoMaxErrorCount = 3;
        // A break that could be tried again tells of its stopped move by
        // mail only, so no box follows.
        dialogs->Expect("Check Fiber Position");
        button->click();
        services.pump.onEveryPump = nullptr;
        QVERIFY(clicked);
        QCOMPARE(Motion.Result, MoveResult::StoppedByUser);
        QVERIFY(Motor.MotorPosition > loadPosition / 2);
        QCOMPARE(port.Rig().Breaks().size(), size_t(0));
        QVERIFY(!AutoMode.AutoModeRunning);
        QCOMPARE(button->text(), caption);
        QVERIFY(main.Button("cmdLoad")->isEnabled());
        QVERIFY(!main.moving->isVisible());
        // The moving window is window-modal, which is why the click went through the main window's
        // handle rather than to the widget.
        QCOMPARE(main.moving->windowModality(), Qt::WindowModal);
        Svc().portIo = nullptr;
    }
};

KORVANE_UI_TEST(AutoWindowTest)
#include "tst_auto.moc"
