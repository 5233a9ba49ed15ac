// The options window as the user meets it: the step rate that takes the
// experiment speed with it, the controls that write their parameters at
// once, the sound list and "Play", the configuration-file buttons, what each
// program type shows, and the main window's follow-up.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "program/WritableProgramGlobals.h"
#include "params/Parameters.h"
#include "support/QtTestServices.h"
#include "support/UiTest.h"
#include "ui/frmMain.h"
#include "ui/frmOptions.h"

// Tests for the options window; each slot starts BIVANE Direct unless it restarts with another
// type through Start.
class OptionsTest : public QObject {
    Q_OBJECT

private:
    QtTestServices services;
    ScriptedDialogs* dialogs = nullptr;
    // One temporary folder for the whole class; it holds the Sounds folder and serves as the
    // program's AppPath.
    QTemporaryDir dir;

    // Restarts the services, re-reads the dialogs pointer and points AppPath at the temporary
    // folder, in that order, each time.
    void Start(ProgramKind kind) {
        services.Start(kind);
        dialogs = services.dialogs.get();
        WritableProgramGlobals().AppPath = dir.path();
    }
    // Returns whether the window became active; the focus checks below need an active window.
    static bool Show(QWidget& window) {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    // Gives the box focus, sets its text, then moves focus away so the box's leave handling runs;
    // processEvents delivers the focus change.
    static void TypeAndLeave(QLineEdit* box, const QString& text, QWidget* next) {
        box->setFocus(Qt::MouseFocusReason);
        box->setText(text);
        next->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    // Runs once for the class: a Sounds folder holding an empty Chime.wav, closed when the QFile
    // goes out of scope.
    void initTestCase() {
        QVERIFY(dir.isValid());
        QDir(dir.path()).mkdir("Sounds");
        QFile chime(dir.filePath("Sounds/Chime.wav"));
        QVERIFY(chime.open(QIODevice::WriteOnly));
    }
    void init() { Start(ProgramKind::BivaneDirect); }
    void cleanup() {
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void aLowerStepRateLowersTheExperimentSpeedAndABadOneIsRefused() {
        Param.ExptSpeed = 1800;  // µm/s, with 1 µm per step
        frmOptions window;
        QVERIFY(Show(window));
        // The default step rate is 2000.
        QCOMPARE(window.txtMaxStepRate->text(), QString("2000"));
        QVERIFY(window.txtMaxStepRate->isEnabled());

        // With 1 µm per step, a 1500 /s step rate caps the speed at 1500 µm/s, so 1800 drops to
        // 1500.
        TypeAndLeave(window.txtMaxStepRate, "1500", window.chkNoisy);
        QCOMPARE(Param.MaxStepRate, 1500);
        QCOMPARE(Param.ExptSpeed, 1500.0);

        // 50 is below the allowed 100, so the value is refused with a BAD VALUE message.
        dialogs->Expect("BAD VALUE");
        TypeAndLeave(window.txtMaxStepRate, "50", window.chkNoisy);
        QCOMPARE(dialogs->Last().text,
                 QString("Maximum step rate is outside the range 100 to 6000 /s"));
        // Focus returns to the box through the event loop, hence the retrying check; the old text
        // and value stay.
        QTRY_VERIFY(window.txtMaxStepRate->hasFocus());
        QCOMPARE(window.txtMaxStepRate->text(), QString("1500"));
        QCOMPARE(Param.MaxStepRate, 1500);
    }

    void withASystemControllerTheStepRateCannotBeEdited() {
        Start(ProgramKind::BivanePro);
        frmOptions window;
        // With a System Controller the step rate shows 5000 and cannot be edited.
        QVERIFY(!window.txtMaxStepRate->isEnabled());
        QCOMPARE(window.txtMaxStepRate->text(), QString("5000"));
    }

    void checkBoxesWriteTheirParametersAndTheMainWindowHearsOfNoisy() {
        frmMain main;
        main.Load();
        main.SetNoisyCheck(true);
        frmOptions window;
        // The signal keeps the main window's Noisy menu check in step with the check box.
        connect(&window, &frmOptions::NoisyChanged, &main, &frmMain::SetNoisyCheck);
        QVERIFY(Show(window));
        QVERIFY(window.chkNoisy->isChecked());
        window.chkNoisy->click();
        QCOMPARE(Param.Noisy, false);
        QVERIFY(!main.MenuItem("mnuOptionsNoisy")->isChecked());
        // Reverse sense starts off, so one click turns it on.
        window.chkReverseSense->click();
        QCOMPARE(Param.ReverseSense, true);
    }

    void theSoundListComesFromTheSoundFolderAndPlayPlaysTheChoice() {
        Param.BreakSound = "gone.wav";  // no longer in the folder
        frmOptions window;
        QVERIFY(Show(window));
        // Showing the window replaces a sound that is no longer in the folder with Beep.
        QCOMPARE(Param.BreakSound, QString("Beep"));
        // The list holds the default Beep and the one file in the Sounds folder.
        QCOMPARE(window.cmbWaveList->count(), 2);
        QCOMPARE(window.cmbWaveList->itemText(0), QString("Beep (default)"));
        QCOMPARE(window.cmbWaveList->currentIndex(), 0);

        // Play with Beep selected records a plain "Beep" call.
        window.cmdPlay->click();
        window.cmbWaveList->setCurrentIndex(1);
        // activated is emitted by hand because setCurrentIndex does not emit it; the handler
        // stores the file name.
        Q_EMIT window.cmbWaveList->activated(1);
        QCOMPARE(Param.BreakSound, QString("Chime.wav"));
        window.cmdPlay->click();
        // The sound service recorded both plays in order, the file played from AppPath's Sounds
        // folder.
        QCOMPARE(services.sound.calls,
                 QStringList({"Beep", "Play " + dir.path() + "/Sounds/Chime.wav"}));

        Param.BreakSound = "CHIME.WAV";  // activation selects it in any letter case
        // Activate selects the stored sound again, matching the name in any letter case.
        window.Activate();
        QCOMPARE(window.cmbWaveList->currentIndex(), 1);
    }

    void theCleanGapIsNotImplemented() {
        frmOptions window;
        QVERIFY(Show(window));
        // On BIVANE Direct the clean gap box is shown and the load-time frame and Label5 are not.
        QVERIFY(window.txtCleanGap->isVisible());
        QVERIFY(!window.Label5->isVisible());
        QVERIFY(!window.frmLT->isVisible());
        dialogs->Expect("FEATURE NOT IMPLEMENTED");
        window.txtCleanGap->setFocus();
        // Any key in the box raises the not-implemented message and leaves the box empty.
        QTest::keyClick(window.txtCleanGap, Qt::Key_5);
        QCOMPARE(dialogs->Last().text, QString("Sorry - this option is not yet implemented"));
        QCOMPARE(window.txtCleanGap->text(), QString());
    }

    void loadCellTestersShowTheLoadTimeFrame() {
        for (ProgramKind kind : {ProgramKind::Kortel, ProgramKind::Mavek}) {
            Start(kind);
            // Set before the window is built, so the check box starts checked from the parameter.
            Param.SaveLoadTimePlots = true;
            frmOptions window;
            QVERIFY(Show(window));
            QVERIFY(window.frmLT->isVisible());
            QVERIFY(!window.txtCleanGap->isVisible());
            QCOMPARE(window.Label5->isVisible(), kind == ProgramKind::Mavek);
            QVERIFY(window.chkSaveLTPlots->isChecked());
            window.chkSaveLTData->click();
            QCOMPARE(Param.SaveLoadTimeData, true);
        }
    }

    void configurationButtonsWriteReadAndReset() {
        frmOptions window;
        QVERIFY(Show(window));
        Param.Modulus = 80;
        // Typed through the box, so the step rate's effect on the speeds goes into the written
        // file.
        TypeAndLeave(window.txtMaxStepRate, "3000", window.chkNoisy);
        const QString path = dir.filePath("options.ini");
        // The file name is answered first, then the confirmation.
        dialogs->ExpectInput("OPEN CONFIGURATION FILE FOR WRITING", path);
        dialogs->Expect("WRITE CONFIGURATION FILE");
        window.cmdWriteDiffCfg->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The speeds' defaults follow the step rate; theirs stayed behind.
        QCOMPARE(file.readAll(), QByteArray("' configuration parameters\r\nMaxStepRate 3000\r\n"
                                            "Modulus 80\r\nExptSpeed 2000\r\n"
                                            "PreloadUserSpeed 2000\r\n"));

        dialogs->Expect("RESET PARAMETERS", Mb::Yes);
        // A Yes answer resets the parameters: Modulus returns to 72 while the step rate is kept.
        window.cmdResetCfg->click();
        QCOMPARE(Param.Modulus, 72.0);
        QCOMPARE(Param.MaxStepRate, 3000);  // kept on reset
        // The step rate is changed and the controls refreshed, so the read below can be seen to
        // bring 3000 back into the box.
        Param.MaxStepRate = 2000;
        window.RefreshControls();

        dialogs->ExpectInput("OPEN CONFIGURATION FILE", path);
        dialogs->Expect("SUCCESS");
        window.cmdReadCfg->click();
        QCOMPARE(Param.Modulus, 80.0);
        QCOMPARE(window.txtMaxStepRate->text(), QString("3000"));
    }

    // Options from the main window; a reset clears the data file name, so
    // the main window asks for a data file afterwards.
    void theMainWindowAsksForADataFileWhenNoneIsLeft() {
        frmMain main;
        main.Load();
        Param.DataFileName = dir.filePath("results.dat");
        Param.Modulus = 80;
        // Runs once the modal options window is in its own event loop: it finds the window as the
        // active modal widget, resets, and closes it.
        QTimer::singleShot(0, [] {
            auto* window = qobject_cast<frmOptions*>(QApplication::activeModalWidget());
            QVERIFY(window);
            window->cmdResetCfg->click();
            window->cmdDone->click();
        });
        // Expected dialogs in order: the reset question, the data file notice, a cancelled name,
        // the refusal, then a new file name.
        dialogs->Expect("RESET PARAMETERS", Mb::Yes);
        dialogs->Expect("OPEN DATA FILE");
        dialogs->ExpectInput("OPEN DATA FILE", "");  // Cancel with no data file ...
        dialogs->Expect("A data file name must be given");
        dialogs->ExpectInput("OPEN DATA FILE", dir.filePath("new.dat"));
        main.Button("cmdOptions")->click();
        // Exactly five dialogs; on failure the transcript of all dialogs is printed.
        QVERIFY2(dialogs->shown.size() == 5, qPrintable(dialogs->Transcript()));
        // The second dialog shown is the notice that a data file is required.
        QCOMPARE(dialogs->shown[1].text,
                 QString("BIVANE Direct must be connected to a data file which is used for\r\n"
                         "saving all experimental data. Please choose an existing data\r\n"
                         "file or enter the name of a new file"));
        QCOMPARE(Param.DataFileName, dir.filePath("new.dat"));
        // The Options menu item is enabled again once the options window has closed.
        QVERIFY(main.MenuItem("mnuOptionsOptions")->isEnabled());
    }
};

KORVANE_UI_TEST(OptionsTest)
#include "tst_options.moc"
