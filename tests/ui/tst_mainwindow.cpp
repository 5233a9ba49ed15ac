// The main window as start-up leaves it: caption, icon, menus and buttons in
// their order, the Noisy menu item, and the exit question.

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "auto/Loader.h"
#include "program/ProgramGlobals.h"
#include "startup/ProgramState.h"
#include "seams/Services.h"
#include "data/DataFile.h"
#include "data/Datasheet.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "support/MenuCaptions.h"
#include "support/QtTestServices.h"
#include "support/UiTest.h"
#include "ui/SetupPanel.h"
#include "ui/QtAppWindows.h"
#include "ui/frmMain.h"

// Test class for the main window; every slot gets a fresh services start from init(), and slots
// that need another program type call services.Start(kind) again before building any window.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    QtTestServices services;
    // Non-owning pointer, re-read from services.dialogs after every services.Start so it points at
    // the dialogs of the current start and not at the ones of an earlier start.
    ScriptedDialogs* dialogs = nullptr;
    // References bound once to members of services; test slots read recorded exit codes from
    // process and stored values from settings.
    RecordingProcess& process = services.process;
    MemorySettings& settings = services.settings;

    // The label beside a panel field, and the grid row they stand on.
    static QLabel* LabelOf(QLineEdit* field) {
        // Searches every QLabel under the field's parent and returns the first whose buddy is this
        // field; nullptr when none matches, which the callers dereference without a check.
        for (QLabel* label : field->parentWidget()->findChildren<QLabel*>())
            if (label->buddy() == field)
                return label;
        return nullptr;
    }
    // Assumes the widget's parent is laid out by a QGridLayout: qobject_cast gives null for any
    // other layout and is dereferenced at once.
    static int RowOf(QWidget* widget) {
        auto* grid = qobject_cast<QGridLayout*>(widget->parentWidget()->layout());
        int row = -1, column = 0, rows = 0, columns = 0;
        // Only the row is returned; the column and the two spans are read and dropped.
        grid->getItemPosition(grid->indexOf(widget), &row, &column, &rows, &columns);
        return row;
    }

    // The strip tester's analysis window reads from its start to its end,
    // top to bottom, and the speed box is labelled in the unit it holds.
    static void ExpectAnalysisWindowFields(frmMain& window) {
        // On this program type, the panel fields named txtZo and txtGrooveAngle hold the analysis
        // start and stop percentages.
        QLineEdit* start = window.setupPanel->Field(PanelField::txtZo);
        QLineEdit* stop = window.setupPanel->Field(PanelField::txtGrooveAngle);
        QCOMPARE(LabelOf(start)->text(), QString("Analyze from"));
        QCOMPARE(LabelOf(stop)->text(), QString(" to"));
        QCOMPARE(start->text(), QString::number(Param.StartAnalysisPct));
        QCOMPARE(stop->text(), QString::number(Param.StopAnalysisPct));
        // Keeps the two text checks above from passing just because both boxes show the same
        // number.
        QVERIFY(Param.StartAnalysisPct != Param.StopAnalysisPct);
        // The stop field must sit on the grid row directly below the start field.
        QCOMPARE(RowOf(start) + 1, RowOf(stop));
        QCOMPARE(RowOf(LabelOf(start)), RowOf(start));
        const QLineEdit* speed = window.setupPanel->Field(PanelField::txtRate0);
        // Compares as numbers within 0.01, so the box can show the speed in any formatting close
        // to the stored value.
        QVERIFY(qAbs(speed->text().toDouble() - Param.ExptSpeed) < 0.01);
        bool unitFound = false;
        // Looks at every non-empty label on the speed box's row; one reading µm/s is enough. The
        // const_cast is needed only because RowOf takes a non-const widget.
        for (QLabel* label : speed->parentWidget()->findChildren<QLabel*>())
            if (RowOf(label) == RowOf(const_cast<QLineEdit*>(speed)) && label->text() != "")
                unitFound = unitFound || label->text() == QString::fromUtf8("µm/s");
        QVERIFY(unitFound);
    }

private Q_SLOTS:
    // Starts the services with the default program type, which the tests below expect to be BIVANE
    // Direct.
    void init() {
        services.Start();
        dialogs = services.dialogs.get();
    }
    void cleanup() {
        // Finish returns a description of whatever the test left wrong; any non-empty text fails
        // the test and is printed.
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // Opening a data file sets the next specimen number; the panel's box
    // shows it at once, so leaving the box cannot store an old number.
    void theSpecimenBoxFollowsTheDataFileOpened() {
        QTemporaryDir dir;
        // Writes a data file with one header line and four data rows numbered 1 to 4, each line
        // ending in CR LF.
        QFile file(dir.filePath("four.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("N,i,g,d (\xB5m),e (%),s (MPa),v (\xB5m/s),e. (%/min),s. (MPa/s),s. nom,t (s),"
                   "date,time,comments,df dc zo ga Eo Ea go/v start\r\n");
        for (int n = 1; n <= 4; ++n)
            file.write(QByteArray::number(n) +
                       ",1,1,1234.5,4.123,5200.1,100.0,12.500,60.20,60.00,12.34,24/05/17,"
                       "13:45:10,,125 250 0 90 72 2.125 100 24/05/17 13:44:58\r\n");
        file.close();
        QtAppWindows windows;
        windows.LoadMainWindow();
        // The test takes ownership of the window returned by Main, so it is deleted when the slot
        // ends.
        const std::unique_ptr<frmMain> main(windows.Main());
        // The datasheet is initialised before the file is loaded into it.
        InitDatasheet();
        QVERIFY(file2grd(file.fileName()));
        // Four specimens in the file make 5 the next specimen number, and the panel box must
        // already show it.
        QCOMPARE(Param.SpecimenCount, 5);
        QCOMPARE(main->setupPanel->Field(PanelField::txtSpecimenCount)->text(), QString("5"));
    }

    // A System Controller type can move only once its controller is found;
    // the direct drive's commands stay enabled.
    void moveCommandsNeedTheControllerWhereThereIsOne() {
        for (ProgramKind kind : {ProgramKind::BivaneDirect, ProgramKind::BivanePro}) {
            // Each pass restarts the services with its own program type; the window built in the
            // pass is destroyed at the end of that pass.
            services.Start(kind);
            dialogs = services.dialogs.get();
            frmMain window;
            window.Load();
            // No controller is found in the test, so only the direct drive leaves these five
            // commands enabled.
            const bool expected = kind == ProgramKind::BivaneDirect;
            for (const char* name : {"cmdLoad", "cmdBreak", "cmdGoto", "cmdZero", "cmdHardware"})
                QCOMPARE(window.Button(name)->isEnabled(), expected);
        }
    }

    void captionAndMenusFollowTheProgramType() {
        frmMain window;
        window.Load();
        // The caption comes from the default program type started in init().
        QCOMPARE(window.windowTitle(),
                 QString("BIVANE Direct - Control Program for Two-Point Bend Apparatus"));
        QVERIFY(!window.windowIcon().isNull());
        QStringList menus;
        // Collects the menu bar's top-level titles in order, so order and wording are checked
        // together.
        for (QAction* action : window.menuBar()->actions()) menus << action->text();
        QCOMPARE(menus,
                 QStringList({"&File", "&Data sheet", "Export &data", "&Miscellaneous", "&Help"}));
        const QList<QAction*> top = window.menuBar()->actions();
        // Separators appear as "-" in the expected caption lists.
        QCOMPARE(Captions(top[0]->menu()),
                 QStringList({"&Open data file", "&Save data file as", "-", "E&xit program"}));
        QCOMPARE(Captions(top[1]->menu()),
                 QStringList({"&Copy selection to clipboard", "Copy S&pecial", "-", "&Edit comment",
                              "&Sort column", "-", "&Hide column", "&Unhide all columns",
                              "&Fit column widths", "Fit all column &widths", "-", "&Delete row", "-",
                              "&Analysis..."}));
        QCOMPARE(Captions(top[2]->menu()),
                 QStringList({"&Copy all data to clipboard", "Copy &visible columns to clipboard",
                              "Copy &selected cells to clipboard", "-", "&Export all data to file",
                              "E&xport visible columns to file", "Ex&port selected cells", "-",
                              "include column &Headers", "-", "Copy Special"}));
        QCOMPARE(Captions(top[3]->menu()),
                 QStringList({"&Hardware setup", "&Calculator", "&Options",
                              "&Noisy - click when motor steps"}));
        QCOMPARE(Captions(top[4]->menu()),
                 QStringList({"&Help", "&Check for newer version", "-", "&About"}));
        QCOMPARE(window.statusBar()->currentMessage(), QString("AUTOMATIC MODE OFF"));
    }

    // The loader's stage texts go to the status bar's second panel and are
    // cleared when the operation ends.
    void theLoaderShowsItsStageInTheSecondPanel() {
        frmMain window;
        window.Load();
        // The panel is found by object name; a null result fails the test before it is used.
        auto* panel = window.statusBar()->findChild<QLabel*>("StatusBar1Panel2");
        QVERIFY(panel != nullptr);
        QStringList seen;
        // Records the panel text on every event pump during the loader run, so stage texts shown
        // only briefly are caught. The callback is cleared before seen and panel go out of scope.
        services.pump.onEveryPump = [&] { seen << panel->text(); };
        LoaderSlacken();
        services.pump.onEveryPump = nullptr;
        // On failure, prints every text seen, separated by |.
        QVERIFY2(seen.contains("AUTOMATIC LOADER: Slackening...."), qPrintable(seen.join('|')));
        QCOMPARE(panel->text(), QString());
        QCOMPARE(window.statusBar()->currentMessage(), QString("AUTOMATIC MODE OFF"));
    }

    // The capstan testers speak of capstans; the tension, strip and pullout
    // testers give panel fields their own meaning and hide what they lack.
    void eachProgramTypeHasItsOwnWords() {
        // One row per program type: the Break caption, the load-gap label, and whether the preload
        // frame and the testing-count field are shown.
        struct Case {
            ProgramKind kind;
            const char* breakCaption;
            const char* loadGapLabel;
            bool preloadShown;
            bool testingCountShown;
        };
        const Case cases[] = {
            {ProgramKind::BivaneDirect, "&Break fibers", "Loading gap", true, true},
            {ProgramKind::Kortel, "&Break fiber", "Gauge length", true, false},
            {ProgramKind::Mavek, "&Strip fiber", "Pull length", false, true},
            {ProgramKind::Draxo, "&Pull out fiber", "Pull length", false, true},
        };
        for (const Case& c : cases) {
            services.Start(c.kind);
            dialogs = services.dialogs.get();
            frmMain window;
            window.Load();
            QCOMPARE(window.Button("cmdBreak")->text(), QString(c.breakCaption));
            QCOMPARE(window.setupPanel->lblLoadGap->text(), QString(c.loadGapLabel));
            // isHidden is used because the window is never shown: it tells whether the frame was
            // hidden itself, while isVisible would be false for every child.
            QCOMPARE(!window.setupPanel->Frame4->isHidden(), c.preloadShown);
            QCOMPARE(!window.setupPanel->Field(PanelField::txtTestingCount)->isHidden(),
                     c.testingCountShown);
            // Kortel renames the load button's tip, the preload option, the unit and the coating
            // label.
            if (c.kind == ProgramKind::Kortel) {
                QCOMPARE(window.Button("cmdLoad")->toolTip(),
                         QString("Move capstans together ready for loading a fiber"));
                QCOMPARE(window.setupPanel->PreloadOption(1)->text(), QString("Load"));
                QCOMPARE(window.setupPanel->lblPreloadUnit[0]->text(), QString("N"));
                QCOMPARE(window.setupPanel->lblCoating->text(), QString("Coating EA"));
            }
            // Mavek renames the rate option, hides Frame5 and turns two panel fields into the
            // analysis window.
            if (c.kind == ProgramKind::Mavek) {
                QCOMPARE(window.setupPanel->RateOption(0)->text(), QString("Pull speed"));
                QVERIFY(window.setupPanel->Frame5->isHidden());
                ExpectAnalysisWindowFields(window);
            }
        }
    }

    // No controller found: the capstans cannot move. Break, whose tension
    // run this build does not have yet, stays off; Review, which needs no
    // controller, is on; Review on a strip tester says it has nothing for
    // that type.
    void capstanCommandsWithoutTheirRunsStayOff() {
        services.Start(ProgramKind::Kortel);
        dialogs = services.dialogs.get();
        {
            frmMain window;
            window.Load();
            QVERIFY(!window.Button("cmdLoad")->isEnabled());
            QVERIFY(!window.Button("cmdBreak")->isEnabled());
            QVERIFY(window.Button("cmdReview")->isEnabled());
            QVERIFY(window.Button("cmdCalibrate")->isEnabled());
        }
        services.Start(ProgramKind::Mavek);
        dialogs = services.dialogs.get();
        frmMain window;
        window.Load();
        // Expect queues the next dialog; the click then raises it with this text.
        dialogs->Expect("Unhandled mode in cmdReview_Click");
        window.Button("cmdReview")->click();
        // Last() is the most recent dialog shown; Review on Mavek reports with an Information box.
        QCOMPARE(dialogs->Last().style, Mb::Information);
    }

    void buttonsCarryTheirCaptionsAndTips() {
        frmMain window;
        window.Load();
        QCOMPARE(window.Button("cmdBreak")->text(), QString("&Break fibers"));
        QCOMPARE(window.Button("cmdBreak")->toolTip(), QString("Close faceplates and break fiber"));
        QCOMPARE(window.Button("cmdZero")->text(), QString("set &Zero position"));
        QCOMPARE(window.Button("cmdExit")->toolTip(), QString("End the program"));
        QVERIFY(window.Button("cmdTest")->isHidden());       // debug mode only
        QVERIFY(window.Button("cmdCalibrate")->isHidden());  // load-cell types only
    }

    void noisyMenuItemFlipsTheStoredFlag() {
        frmMain window;
        window.Load();
        // Brings the menu check in line with the stored flag; the test relies on Noisy starting
        // true.
        window.SetNoisyCheck(Param.Noisy);
        QAction* noisy = window.MenuItem("mnuOptionsNoisy");
        QVERIFY(noisy->isChecked());
        // Triggering the checkable action both unchecks it and clears the stored flag.
        noisy->trigger();
        QVERIFY(!Param.Noisy);
        QVERIFY(!noisy->isChecked());
    }

    void exitAsksAndNoKeepsTheProgramRunning() {
        frmMain window;
        window.Load();
        // Shown first, so that isVisible afterwards tells whether a No answer kept the window
        // open.
        window.show();
        dialogs->Expect("EXIT PROGRAM", Mb::No);
        window.Button("cmdExit")->click();
        QVERIFY(window.isVisible());
        // A No answer records no process exit.
        QVERIFY(process.exits.isEmpty());

        // A value that differs from the one already stored shows that exiting saves the specimen
        // count.
        Param.SpecimenCount = 33;
        dialogs->Expect("EXIT PROGRAM", Mb::Yes);
        window.MenuItem("mnuFileExit")->trigger();
        // A Yes answer ends the process exactly once, with exit code 0.
        QCOMPARE(process.exits, QList<int>({0}));
        // The count is stored as text under the program's own section name.
        QCOMPARE(settings.values.value("BIVANE Direct/SpecimenCount"), QString("33"));
    }

    void dataFileLabelShowsTheFullNameOnClick() {
        frmMain window;
        window.Load();
        window.show();
        Param.DataFileName = "/home/lab/a very long folder name/and another one/results.dat";
        // The label's tooltip carries the full path, however long it is.
        window.DisplayDataFileName();
        QCOMPARE(window.lblDataFile->toolTip(), Param.DataFileName);
        dialogs->Expect("Full data file path and name:");
        QTest::mouseClick(window.lblDataFile, Qt::LeftButton);
        // The dialog text is the prompt and the full path joined by a single CR.
        QCOMPARE(dialogs->Last().text, "Full data file path and name:\r" + Param.DataFileName);
    }
};

KORVANE_UI_TEST(MainWindowTest)
#include "tst_mainwindow.moc"
