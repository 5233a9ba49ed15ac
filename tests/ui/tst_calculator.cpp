// The calculator window as the user meets it: typing a quantity and pressing
// Enter or leaving the box, the yellow box, a parameter edit carried
// through, refused entries keeping the focus, the boxes each program type
// offers, and the parameters put back when it closes.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "mechanics/Fiber.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "support/QtTestServices.h"
#include "support/UiTest.h"
#include "ui/SetupPanel.h"
#include "ui/frmCalculator.h"
#include "ui/frmHelp.h"
#include "ui/frmMain.h"

class CalculatorWindowTest : public QObject {
    Q_OBJECT

private:
    QtTestServices services;
    ScriptedDialogs* dialogs = nullptr;

    // Start runs twice in the Kortel and Mavek tests, first from init as BivaneDirect and then
    // again with their own kind. The services start first because InitFiber reads Prog.IsBendTest,
    // which the chosen kind sets.
    void Start(ProgramKind kind) {
        services.Start(kind);
        dialogs = services.dialogs.get();
        InitFiber(Prog.IsBendTest);
        LoadParameters();
    }
    // This returns false if the window never becomes active in time. Callers wrap it in QVERIFY so
    // that no focus or key step runs on an inactive window.
    static bool Show(QWidget& window) {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    // selectAll first makes the typed text replace what the box holds; without it, "1" typed into
    // "0" would give "01".
    static void TypeAndEnter(QLineEdit* box, const QString& text) {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Moving the focus with the Tab reason and then processing events lets the box's focus-out
    // handling run before the caller checks any result.
    static void TypeAndLeave(QLineEdit* box, const QString& text, QWidget* next) {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClicks(box, text);
        next->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    // The tests treat the pure yellow base colour as marking the box the user last entered, the
    // one the other boxes are worked out from.
    static bool Yellow(QLineEdit* box) {
        return box->palette().color(QPalette::Base) == QColor(255, 255, 0);
    }

private Q_SLOTS:
    // Every test begins as the bend tester; tests for another program type call Start again over
    // this.
    void init() { Start(ProgramKind::BivaneDirect); }
    void cleanup() {
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void opensAtZeroWithTheBendBoxes() {
        frmCalculator window;
        QVERIFY(Show(window));
        QCOMPARE(window.txtStress->text(), QString("0"));
        QCOMPARE(window.txtStrain->text(), QString("0"));
        QCOMPARE(window.lblModulus->text(), QString("Modulus = 72 GPa"));
        QCOMPARE(window.txtDf->text(), QString("125"));
        QCOMPARE(window.txtGrooveAngle->text(), QString("90"));
        QVERIFY(!window.txtLoad->isEnabled());
        QCOMPARE(window.txtLoad->text(), QString(" n/a"));
        QVERIFY(!window.txtCoatingEA->isEnabled());
        QCOMPARE(window.lblFiberLoad->text(), QString("Fiber Load n/a"));
        QVERIFY(!Yellow(window.txtStress));
    }

    void aStrainEnteredGivesStressAndGapAndFollowsTheModulus() {
        frmCalculator window;
        QVERIFY(Show(window));
        TypeAndEnter(window.txtStrain, "1");
        QVERIFY(window.isVisible());  // Enter enters the value, it does not close
        // The factor here is the same as the one noted below: 720 x 1.02125 = 735.3 at the default
        // modulus of 72.
        QCOMPARE(window.txtStress->text(), QString("735.3"));
        // The expected gap comes from Strain2Gap at one decimal, so this check follows that
        // function rather than a fixed number.
        QCOMPARE(window.txtGap->text(), QString::number(Strain2Gap(1), 'f', 1));
        QVERIFY(Yellow(window.txtStrain));
        QVERIFY(!Yellow(window.txtStress));

        // The yellow strain stays as typed after the modulus edit, and only the stress is worked
        // out again from it.
        TypeAndLeave(window.txtEo, "80", window.txtDf);
        QCOMPARE(Param.Modulus, 80.0);
        QCOMPARE(window.txtStrain->text(), QString("1"));
        QCOMPARE(window.txtStress->text(), QString("817"));  // 800 x 1.02125
        QVERIFY(Yellow(window.txtStrain));

        // The arrows step the strain and enter it.
        window.UpDown1->up->click();
        // The up arrow steps the strain by 0.1 here, from 1 to 1.1.
        QCOMPARE(window.txtStrain->text(), QString("1.1"));
    }

    void aGapIsKeptWhenTheOffsetChanges() {
        frmCalculator window;
        QVERIFY(Show(window));
        TypeAndLeave(window.txtGap, "1500", window.txtDf);
        QVERIFY(Yellow(window.txtGap));
        const QString strain = window.txtStrain->text();
        // Changing the offset leaves the yellow gap as typed and works out the strain again
        // instead.
        TypeAndLeave(window.txtZo, "20", window.txtDf);
        QCOMPARE(window.txtGap->text(), QString("1500"));
        QVERIFY(window.txtStrain->text() != strain);
        // Passing through a result box without typing enters nothing.
        window.txtStress->setFocus(Qt::TabFocusReason);
        window.txtDf->setFocus(Qt::TabFocusReason);
        QVERIFY(Yellow(window.txtGap));
    }

    void aRefusedEntryKeepsTheFocus() {
        frmCalculator window;
        QVERIFY(Show(window));
        dialogs->Expect("Bad Value");
        TypeAndLeave(window.txtGap, "60000", window.txtDf);
        QCOMPARE(dialogs->Last().text, QString("Gap is outside the range 0 to 50000 µm"));
        // QTRY_VERIFY polls, so the focus may come back a few event-loop turns after the message
        // box closes.
        QTRY_VERIFY(window.txtGap->hasFocus());
        QVERIFY(!Yellow(window.txtGap));
        TypeAndLeave(window.txtGap, "1000", window.txtDf);  // corrected
        QVERIFY(Yellow(window.txtGap));

        dialogs->Expect("BAD VALUE");
        TypeAndLeave(window.txtEo, "500", window.txtDf);
        QTRY_VERIFY(window.txtEo->hasFocus());
        // The refused modulus is put back to its previous value, 72, instead of keeping the 500
        // that was typed.
        QCOMPARE(window.txtEo->text(), QString("72"));
    }

    void theTensionTesterOffersTheLoad() {
        Start(ProgramKind::Kortel);
        frmCalculator window;
        QVERIFY(Show(window));
        // These four boxes are disabled and show " n/a" for the tension tester, while the load box
        // becomes usable.
        for (QLineEdit* box : {window.txtGap, window.txtZo, window.txtGrooveAngle, window.txtDc}) {
            QVERIFY(!box->isEnabled());
            QCOMPARE(box->text(), QString(" n/a"));
        }
        TypeAndEnter(window.txtLoad, "20");
        QVERIFY(Yellow(window.txtLoad));
        QVERIFY(window.lblFiberLoad->text().startsWith("Fiber load = 20"));  // no coating EA
    }

    // The strip-force tester explains the calculator with the tension
    // tester's help while the window is active.
    void theStripForceTesterBorrowsTheTensionTestersHelp() {
        Start(ProgramKind::Mavek);
        const QString own = Prog.HelpFile;
        frmMain main;
        {
            // The calculator is created inside this block, so it is destroyed at the closing brace
            // before the last check runs.
            frmCalculator window(&main);
            QVERIFY(Show(window));
            // Only the calculator takes the tension tester's help file; the main window keeps its
            // own, both while the calculator is up and after it is gone.
            QCOMPARE(HelpFileFor(&window), Prog.AppPath + "/KORTEL.CHM");
            QCOMPARE(HelpFileFor(&main), own);
        }
        QCOMPARE(HelpFileFor(&main), own);
    }

    void closingFromTheMainWindowPutsTheParametersBack() {
        frmMain main;
        main.Load();
        // The single shot runs inside the calculator's modal loop, because triggering the menu
        // item below does not return until the window closes.
        QTimer::singleShot(0, [] {
            auto* window = qobject_cast<frmCalculator*>(QApplication::activeModalWidget());
            QVERIFY(window);
            window->txtEo->setText("95");
            // Emitting returnPressed enters the value without key events, and the modulus changes
            // at once.
            Q_EMIT window->txtEo->returnPressed();
            QCOMPARE(Param.Modulus, 95.0);
            window->cmdDone->click();
        });
        main.MenuItem("mnuOptionsCalculator")->trigger();
        // The 95 entered in the calculator is undone on closing, and the modulus is back to 72.
        QCOMPARE(Param.Modulus, 72.0);
        // The main window's calculator button is enabled again once the calculator has closed.
        QVERIFY(main.Button("cmdCalculator")->isEnabled());
    }
};

KORVANE_UI_TEST(CalculatorWindowTest)
#include "tst_calculator.moc"
