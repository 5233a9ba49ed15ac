// The set-up panel and the preload speed window as the user meets them:
// leaving a field checks it, refused choices and values, the up-down arrows,
// another program type's bindings, and the next command's focus.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include "hw/Motor.h"
#include "params/Parameters.h"
#include "support/QtTestServices.h"
#include "support/UiTest.h"
#include "ui/LeaveValidation.h"
#include "ui/SetupPanel.h"
#include "ui/frmMain.h"
#include "ui/frmPreloadSpeed.h"

// Exercises the set-up panel and the preload speed window through their own widgets, with a
// QtTestServices instance started for one program kind and its scripted dialogs told what to
// expect before each action that should raise one. Each test builds a window, fills it from the
// global Param with StuffTextBoxes or Load, then clicks, types and moves the focus, and checks
// texts, enabled states, field colors and focus together with the values left in Param. init
// starts the bivane direct kind, and a test that needs another kind calls Start again. cleanup
// fails the test whenever Finish reports problems.
class SetupPanelTest : public QObject {
    Q_OBJECT

private:
    // Holds the scripted dialogs for the running kind; Finish returns an empty text when it has
    // nothing to report.
    QtTestServices services;
    // Points into services.dialogs without owning it, so Start must re-read it after every
    // services.Start.
    ScriptedDialogs* dialogs = nullptr;

    void Start(ProgramKind kind) {
        services.Start(kind);
        dialogs = services.dialogs.get();
    }
    // A shown, active panel filled from the parameters.
    static bool Show(QWidget& window) {
        window.show();
        window.activateWindow();
        // Focus checks only hold in an active window, so callers QVERIFY this result before
        // touching the focus.
        return QTest::qWaitForWindowActive(&window);
    }
    // Types into a field and leaves it for `next`, the way the user would.
    static void TypeAndLeave(QLineEdit* box, const QString& text, QWidget* next) {
        // setText alone triggers no check; the check runs when the focus leaves for `next`, and
        // processEvents lets the events posted by that move run before the caller looks.
        box->setFocus(Qt::MouseFocusReason);
        box->setText(text);
        next->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    // Enabled fields are painted with the palette's Base color and disabled ones with the Button
    // face, so this colour tells the two looks apart.
    static QColor Base(QLineEdit* box) { return box->palette().color(QPalette::Base); }

private Q_SLOTS:
    void init() { Start(ProgramKind::BivaneDirect); }
    void cleanup() {
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // 900 is outside 5 to 200 and "wide" is no number: both are refused with a message, the focus
    // returns to the field, the text goes back to 10 and LoadGap keeps 10; 25 is stored and the
    // focus moves on.
    void aRejectedValueKeepsTheFocusAndAGoodOneIsStored() {
        SetupPanel panel;
        panel.StuffTextBoxes();
        QVERIFY(Show(panel));
        QLineEdit* gap = panel.Field(PanelField::txtLoadGap);
        QLineEdit* other = panel.Field(PanelField::txtDf);
        QCOMPARE(gap->text(), QString("10"));

        // Expect is called before the action, since the message box opens during TypeAndLeave.
        dialogs->Expect("BAD VALUE");
        TypeAndLeave(gap, "900", other);
        QCOMPARE(dialogs->Last().text, QString("Fiber load gap is outside the range 5 to 200 mm"));
        QTRY_VERIFY(gap->hasFocus());
        QCOMPARE(gap->text(), QString("10"));
        QCOMPARE(Param.LoadGap, 10.0);

        dialogs->Expect("BAD VALUE");
        TypeAndLeave(gap, "wide", other);
        QCOMPARE(dialogs->Last().text, QString("Fiber load gap must be a number"));
        QTRY_VERIFY(gap->hasFocus());

        TypeAndLeave(gap, "25", other);
        QCOMPARE(Param.LoadGap, 25.0);
        // Gives any late focus return a moment to happen, so the check shows the accepted value
        // let the focus stay on the other field.
        QTest::qWait(10);
        QVERIFY(other->hasFocus());
    }

    void theUpArrowStepsTheFieldAndLeavingItStoresTheValue() {
        SetupPanel panel;
        panel.StuffTextBoxes();
        QVERIFY(Show(panel));
        panel.Field(PanelField::txtDf)->setFocus();
        // The arrow steps the load gap from 10 to 11 and takes the focus there from txtDf, but
        // LoadGap is only written when the field is left at the next focus change.
        QTest::mouseClick(panel.UpDownOf(PanelField::txtLoadGap)->up, Qt::LeftButton);
        QLineEdit* gap = panel.Field(PanelField::txtLoadGap);
        QCOMPARE(gap->text(), QString("11"));
        QVERIFY(gap->hasFocus());
        QCOMPARE(Param.LoadGap, 10.0);  // not stored until the field is left
        panel.Field(PanelField::txtZo)->setFocus(Qt::TabFocusReason);
        QCOMPARE(Param.LoadGap, 11.0);
        // Only some fields carry arrows: specimen count and groove angle do, txtZo does not.
        QVERIFY(panel.UpDownOf(PanelField::txtSpecimenCount));
        QVERIFY(panel.UpDownOf(PanelField::txtGrooveAngle));
        QVERIFY(!panel.UpDownOf(PanelField::txtZo));
    }

    void rateAndPreloadChoicesEnableTheirFieldsOnly() {
        SetupPanel panel;
        panel.StuffTextBoxes();
        // The two palette colours a rate or preload field can take: Base when it can be edited,
        // Button when it is greyed.
        const QColor window = QApplication::palette().color(QPalette::Base);
        const QColor face = QApplication::palette().color(QPalette::Button);
        QVERIFY(panel.Field(PanelField::txtRate0)->isEnabled());
        // With the starting choice only the first rate field is live, so txtRate1 shows the button
        // face.
        QCOMPARE(Base(panel.Field(PanelField::txtRate1)), face);

        // Choice 3 sets ExptType to 3 and greys all three rate fields.
        panel.RateOption(3)->click();
        QCOMPARE(Param.ExptType, 3);
        for (PanelField f : {PanelField::txtRate0, PanelField::txtRate1, PanelField::txtRate2}) {
            QVERIFY(!panel.Field(f)->isEnabled());
            QCOMPARE(Base(panel.Field(f)), face);
        }
        panel.RateOption(2)->click();
        QVERIFY(panel.Field(PanelField::txtRate2)->isEnabled());
        QCOMPARE(Base(panel.Field(PanelField::txtRate2)), window);

        // Preload choice 2 enables txtPreload1 and leaves txtPreload0 greyed, while choice 0 greys
        // all three preload fields.
        panel.PreloadOption(2)->click();
        QCOMPARE(Param.PreloadType, 2);
        QVERIFY(panel.Field(PanelField::txtPreload1)->isEnabled());
        QVERIFY(!panel.Field(PanelField::txtPreload0)->isEnabled());
        panel.PreloadOption(0)->click();
        QCOMPARE(Param.PreloadType, 0);
        for (PanelField f :
             {PanelField::txtPreload0, PanelField::txtPreload1, PanelField::txtPreload2})
            QVERIFY(!panel.Field(f)->isEnabled());
    }

    // A choice this program kind does not offer brings up a message, checks choice 0 again with
    // its field enabled, and leaves ExptType at 0.
    void refusedRateChoicesPutTheOldOrFirstChoiceBack() {
        Start(ProgramKind::BivanePro);
        SetupPanel pro;
        pro.StuffTextBoxes();
        dialogs->Expect("MODE NOT IMPLEMENTED");
        pro.RateOption(1)->click();
        QCOMPARE(dialogs->Last().text,
                 QString("Constant stress/strain rate mode not\rnot implemented in BIVANE Pro"));
        QVERIFY(pro.RateOption(0)->isChecked());
        QVERIFY(pro.Field(PanelField::txtRate0)->isEnabled());
        QVERIFY(!pro.Field(PanelField::txtRate1)->isEnabled());
        QCOMPARE(Param.ExptType, 0);
        // The Pro run's dialogs are checked here, before Start replaces the services for the
        // Kortel run that cleanup checks.
        QVERIFY(services.Finish().isEmpty());

        Start(ProgramKind::Kortel);
        SetupPanel kortel;
        kortel.StuffTextBoxes();
        dialogs->Expect("MODE NOT IMPLEMENTED");
        kortel.RateOption(3)->click();
        QCOMPARE(dialogs->Last().text, QString("Static fatigue not yet implemented in KORTEL"));
        QVERIFY(kortel.RateOption(0)->isChecked());
        QCOMPARE(Param.ExptType, 0);
    }

    // For Kortel the same two fields show and store GaugeLength and RateCalculationPct; typing 600
    // into the load gap field leaves LoadGap at 10.
    void aTensionTesterEditsItsOwnParametersThroughTheSameFields() {
        Start(ProgramKind::Kortel);
        SetupPanel panel;
        panel.StuffTextBoxes();
        QVERIFY(Show(panel));
        QCOMPARE(panel.Field(PanelField::txtLoadGap)->text(), QString("500"));  // GaugeLength
        QCOMPARE(panel.Field(PanelField::txtZo)->text(), QString("80"));        // RateCalculation%
        TypeAndLeave(panel.Field(PanelField::txtLoadGap), "600", panel.Field(PanelField::txtDf));
        QCOMPARE(Param.GaugeLength, 600.0f);
        QCOMPARE(Param.LoadGap, 10.0);
        TypeAndLeave(panel.Field(PanelField::txtZo), "50", panel.Field(PanelField::txtDf));
        QCOMPARE(Param.RateCalculationPct, int16_t(50));
    }

    // For Quillo txtZo has no parameter behind it: leaving it raises an Information message and
    // changes neither value the field could have meant.
    void aTypeWithoutABindingSaysSoAndKeepsTheValue() {
        Start(ProgramKind::Quillo);
        SetupPanel panel;
        panel.StuffTextBoxes();
        // The proof tester's table has no fiber rows: keep away from those fields.
        panel.cmdPreloadSpeed->setFocus();
        QVERIFY(Show(panel));
        // A full copy taken before typing, so later values can be compared with the ones the panel
        // started from.
        const Parameters before = Param;
        dialogs->Expect("Unhandled mode in txtZo_Validate");
        TypeAndLeave(panel.Field(PanelField::txtZo), "42", panel.cmdPreloadSpeed);
        QCOMPARE(dialogs->Last().style, int(Mb::Information));
        QCOMPARE(Param.StartAnalysisPct, before.StartAnalysisPct);
        QCOMPARE(Param.GrooveDepth, before.GrooveDepth);
    }

    void aChoiceSendsTheFocusToTheCommandNeededNext() {
        frmMain window;
        window.Load();
        QVERIFY(Show(window));
        // After Load the panel's speed label and the position frame's tooltip show their texts.
        QCOMPARE(window.setupPanel->lblPreloadSpeed->text(), QString("Speed 2000 µm/s"));
        QCOMPARE(window.frmPosition->toolTip(),
                 QString("Position of the translation stage in motor steps. One step = 1 µm"));
        window.Button("cmdLoad")->setEnabled(true);
        window.Button("cmdBreak")->setEnabled(true);
        Motor.MotorPosition = 0;  // closed after a break
        // A rate choice made with the stage closed sends the focus to Load, and a preload choice
        // made at the loading gap sends it to Break.
        window.setupPanel->RateOption(0)->click();
        QTRY_VERIFY(window.Button("cmdLoad")->hasFocus());
        Motor.MotorPosition = 10000;  // at the loading gap
        window.setupPanel->PreloadOption(1)->click();
        QTRY_VERIFY(window.Button("cmdBreak")->hasFocus());
        // A disabled command is passed over.
        window.Button("cmdLoad")->setEnabled(false);
        Motor.MotorPosition = 0;
        window.setupPanel->RateOption(0)->click();
        // The focus is expected to stay where it is, so a fixed wait replaces QTRY_VERIFY, which
        // would pass at once.
        QTest::qWait(10);
        QVERIFY(window.Button("cmdBreak")->hasFocus());
    }

    // The maximum caption is MaxStepRate × MicronsPerStep, 2000 × 0.5 = 1000 µm/s; mode 2 checks
    // the third option and enables the speed field showing 750.
    void thePreloadSpeedWindowShowsAndSetsTheMode() {
        Param.MaxStepRate = 2000;
        Param.MicronsPerStep = 0.5;
        Param.PreloadSpeedMode = 2;
        Param.PreloadUserSpeed = 750;
        frmPreloadSpeed window;
        QCOMPARE(window.optMode[0]->text(), QString("Maximum - 1000 µm/s"));
        QCOMPARE(window.optMode[1]->text(), QString("1000 µm/s - specified by ITM-13"));
        QVERIFY(window.lblDescription->text().startsWith("Standard test procedures (e.g. ITM-13)"));
        QVERIFY(window.optMode[2]->isChecked());
        QCOMPARE(window.txtSpeed->text(), QString("750"));
        QVERIFY(window.txtSpeed->isEnabled());

        // Choosing a mode stores it at once and greys the speed field while keeping its text.
        window.optMode[1]->click();
        QCOMPARE(Param.PreloadSpeedMode, 1);
        QVERIFY(!window.txtSpeed->isEnabled());
        QCOMPARE(window.txtSpeed->text(), QString("750"));  // kept for later
        window.optMode[2]->click();
        QVERIFY(window.txtSpeed->isEnabled());
    }

    // With 2000 × 1 = 2000 µm/s as the maximum, 5000 is refused: the text goes back to 750, the
    // focus returns and the window stays open. 1500 is then stored and the dialog closes as
    // Accepted.
    void aRefusedUserSpeedKeepsThePreloadSpeedWindowOpen() {
        Param.MaxStepRate = 2000;
        Param.MicronsPerStep = 1;
        Param.PreloadSpeedMode = 2;
        Param.PreloadUserSpeed = 750;
        frmPreloadSpeed window;
        QVERIFY(Show(window));
        window.txtSpeed->setFocus();
        QTRY_VERIFY(window.txtSpeed->hasFocus());
        window.txtSpeed->setText("5000");
        dialogs->Expect("BAD VALUE");
        QTest::keyClick(window.txtSpeed, Qt::Key_Return);  // the default button, OK
        QVERIFY(window.isVisible());
        QCOMPARE(window.txtSpeed->text(), QString("750"));
        QTRY_VERIFY(window.txtSpeed->hasFocus());

        window.txtSpeed->setText("1500");
        QTest::mouseClick(window.cmdOK, Qt::LeftButton);
        QCOMPARE(Param.PreloadUserSpeed, 1500.0);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }

    // Under Kortel the second option and the description name FOTP-28C in place of ITM-13.
    void theTensileCaptionsNameTheirStandard() {
        Start(ProgramKind::Kortel);
        frmPreloadSpeed window;
        QCOMPARE(window.optMode[1]->text(), QString("0.3 %/min (nominal) - specified by FOTP-28C"));
        QVERIFY(window.lblDescription->text().contains("(e.g. FOTP-28C)"));
    }
};

KORVANE_UI_TEST(SetupPanelTest)
#include "tst_setup_panel.moc"
