// The About window, the manual and F1: the section of the window in use, the
// contents from the Help menu, the search, and the manuals covering every
// window of their program family.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include "program/WritableProgramGlobals.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "support/QtTestServices.h"
#include "support/UiTest.h"
#include "ui/HelpKey.h"
#include "ui/frmAbout.h"
#include "platform/ParportReport.h"
#include "ui/frmHelp.h"
#include "ui/frmLoadCalibrateMain.h"
#include "ui/frmMain.h"

namespace {

// Looks only at direct children, so it finds a help window owned by this window and not one owned
// by a window inside it. It returns null when there is none.
frmHelp* HelpOf(QWidget* window) {
    return window->findChild<frmHelp*>(QString(), Qt::FindDirectChildrenOnly);
}

// Keeps the anchors in section order and keeps duplicates, so manualsCoverEveryWindow can count
// repeated anchors.
QStringList Anchors(const frmHelp& help) {
    QStringList anchors;
    for (const HelpSection& section : help.Sections()) anchors << section.anchor;
    return anchors;
}

// Creates the parent folders first, so nested paths under the temporary root can be written. If
// the file cannot be opened, nothing is written.
void WriteFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

}  // namespace

// The tests cover F1, the help window and the About window. They run against the manuals copied
// into the build folder; init starts the BIVANE Direct family and some tests switch to Kortel.
class HelpTest : public QObject {
    Q_OBJECT

private:
    QtTestServices services;
    ScriptedDialogs* dialogs = nullptr;

    // Can be called again inside a test to change the program family. The help and icon paths are
    // set after services.Start, because Prog.HelpFileName follows the kind just started.
    void Start(ProgramKind kind) {
        services.Start(kind);
        dialogs = services.dialogs.get();
        // The manuals are copied beside the programs in the build folder.
        WritableProgramGlobals().HelpFile = QStringLiteral(KORVANE_BINARY_DIR "/") + Prog.HelpFileName;
        // The icon is also taken from the build folder; aboutShowsTheProgramsIdentity checks that
        // it loaded.
        WritableProgramGlobals().IconFile = QStringLiteral(KORVANE_BINARY_DIR "/BIVANE.ICO");
    }

private Q_SLOTS:
    void init() { Start(ProgramKind::BivaneDirect); }
    void cleanup() {
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void f1OpensTheSectionOfTheWindowInUse() {
        frmMain main;
        // Load runs before the window is shown. Key clicks only reach an exposed window, which is
        // why the test waits for it.
        main.Load();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // F1 goes to a button, yet the section opened is the window's own, frmMain. The help
        // window becomes a direct child of main.
        QTest::keyClick(main.Button("cmdLoad"), Qt::Key_F1);
        frmHelp* help = HelpOf(&main);
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->CurrentSection(), QString("frmMain"));
        // The contents list highlights the title of the section opened by F1.
        QCOMPARE(help->lstContents->currentItem()->text().trimmed(), QString("The main window"));

        // The Help menu opens the same window at its contents.
        main.MenuItem("mnuHelpContents")->trigger();
        // The Help menu reuses the window that F1 created rather than making a second one, and it
        // clears the current section.
        QCOMPARE(HelpOf(&main), help);
        QCOMPARE(help->CurrentSection(), QString());

        // F1 inside the modal About window: a help window of its own that
        // can be used while About is up, at the About window's section.
        QString sectionInAbout;
        // About is modal, so triggering its menu item blocks. The zero-delay timer runs inside
        // About's event loop: it presses F1 there, reads the result, then clicks OK so that the
        // trigger returns.
        bool helpShown = false;
        QTimer::singleShot(0, &main, [&] {
            auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
            if (!about)
                return;
            QTest::keyClick(about->cmdOK, Qt::Key_F1);
            // The help window opened from About is About's child, not main's.
            if (frmHelp* aboutHelp = HelpOf(about)) {
                sectionInAbout = aboutHelp->CurrentSection();
                helpShown = aboutHelp->isVisible();
            }
            about->cmdOK->click();
        });
        main.MenuItem("mnuHelpAbout")->trigger();
        // Both values were captured by reference in the timer and are checked only after About has
        // closed.
        QCOMPARE(sectionInAbout, QString("frmAbout"));
        QVERIFY(helpShown);
    }

    void aWindowWithoutASectionFallsBackToItsOwner() {
        // Installed by hand here, since no main window is created in this test.
        HelpKey f1;
        qApp->installEventFilter(&f1);
        frmAbout about;
        // The child is a dialog window of About with a name that has no section. F1 in it opens
        // About's section, while the help window is found under the child.
        QWidget child(&about, Qt::Dialog);
        child.setObjectName("somethingUnnamed");
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        QTest::keyClick(&child, Qt::Key_F1);
        frmHelp* help = HelpOf(&child);
        QVERIFY(help);
        QCOMPARE(help->CurrentSection(), QString("frmAbout"));
    }

    // The calibration windows are explained in the tension tester's manual,
    // each in a section of its own.
    void f1InTheCalibrationWindowOpensItsOwnSection() {
        // Switches to the Kortel family. AppPath points at the build folder as well.
        Start(ProgramKind::Kortel);
        WritableProgramGlobals().AppPath = QStringLiteral(KORVANE_BINARY_DIR);
        HelpKey f1;
        qApp->installEventFilter(&f1);
        frmLoadCalibrateMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(window.cmdStart, Qt::Key_F1);
        frmHelp* help = HelpOf(&window);
        QVERIFY(help);
        QVERIFY(help->isVisible());
        // The Kortel family uses capstan.html, the same manual that manualFollowsTheProgramFamily
        // maps from KORTEL.CHM.
        QCOMPARE(help->ManualPath(), QString(KORVANE_BINARY_DIR "/help/capstan.html"));
        QCOMPARE(help->CurrentSection(), QString("frmLoadCalibrateMain"));
        // The section tells what the window's controls do, not just that it exists.
        for (const HelpSection& section : help->Sections())
            if (section.anchor == "frmLoadCalibrateMain")
                for (const char* control : {"Zero load cell", "Read from file", "Save to file",
                                            "New calibration", "range", ".cal"})
                    QVERIFY2(section.text.contains(control), control);
    }

    void searchNarrowsTheContentsAndFindsTheWords() {
        frmHelp help;
        // LoadManual returns false when the manual cannot be loaded, and then the rest of the test
        // would mean nothing.
        QVERIFY(help.LoadManual(HelpManualPath(Prog.HelpFile)));
        // Setting the search text narrows the contents at once. The loop then collects the rows
        // that are still visible.
        help.txtSearch->setText("dialout");
        QStringList shown;
        for (int row = 0; row < help.lstContents->count(); ++row)
            if (!help.lstContents->item(row)->isHidden())
                shown << help.lstContents->item(row)->text().trimmed();
        QVERIFY(!shown.isEmpty());
        // Fewer than half the titles remaining shows that the search really narrowed the list.
        QVERIFY(shown.size() < help.lstContents->count() / 2);
        // Every visible title must belong to a section whose text holds the word.
        for (const QString& title : shown) {
            bool holds = false;
            for (const HelpSection& section : help.Sections())
                holds = holds || (section.title == title && section.text.contains("dialout"));
            QVERIFY2(holds, qPrintable(title));
        }
        // FindNext selects the match in the manual's text, and returns false for words that appear
        // nowhere.
        QVERIFY(help.FindNext("dialout"));
        QCOMPARE(help.txtManual->textCursor().selectedText(), QString("dialout"));
        QVERIFY(!help.FindNext("no such words anywhere"));
    }

    // Every window of the family has its section, named for F1.
    void manualsCoverEveryWindow() {
        struct Family {
            ProgramKind kind;
            QStringList windows;
        };
        // The windows both families share. Each family below adds its own on top.
        const QStringList shared = {
            "frmMain",  "SetupPanel", "grdResults",     "frmHardware",       "frmMoving",
            "frmWait",  "frmExport",  "frmCopySpecial", "frmShowLongString", "Status",
            "Progress", "frmAbout",   "frmHelp",        "frmOptions",        "Calculator",
            "zero",     "frmAuto",    "frmScSimulator", "frmPreloadSpeed",   "frmDebug",
            "frmAnalysis"};
        const Family families[] = {
            {ProgramKind::BivaneDirect, shared + QStringList{"frmSimulator"}},
            {ProgramKind::Kortel, shared + QStringList{"frmLoadCalibrateMain", "frmLoadCalibrate",
                                                       "frmBigPlot", "frmLoadTimePlots"}},
        };
        for (const Family& family : families) {
            // Restarting per family switches Prog, so HelpFile and the loaded manual are the ones
            // of that family.
            Start(family.kind);
            frmHelp help;
            QVERIFY(help.LoadManual(HelpManualPath(Prog.HelpFile)));
            QStringList anchors = Anchors(help);
            for (const QString& window : family.windows)
                QVERIFY2(anchors.contains(window),
                         qPrintable(help.ManualPath() + " has no section for " + window));
            // removeDuplicates returns how many entries it dropped, so any result above 0 means an
            // anchor is used twice.
            QVERIFY2(anchors.removeDuplicates() == 0, "an anchor is used twice");
        }
    }

    void manualFollowsTheProgramFamily() {
        // The manual sits in a help folder beside the .CHM path. BIVANE maps to bivane.html; both
        // KORTEL and MAVEK map to capstan.html.
        QCOMPARE(HelpManualPath("/opt/k/BIVANE.CHM"), QString("/opt/k/help/bivane.html"));
        QCOMPARE(HelpManualPath("/opt/k/KORTEL.CHM"), QString("/opt/k/help/capstan.html"));
        QCOMPARE(HelpManualPath("/opt/k/MAVEK.CHM"), QString("/opt/k/help/capstan.html"));
    }

    void aboutShowsTheProgramsIdentity() {
        frmAbout about;
        // init started BIVANE Direct, so the title and name shown are that program's.
        QCOMPARE(about.windowTitle(), QString("About BIVANE Direct"));
        QCOMPARE(about.lblAppName->text(), QString("BIVANE Direct"));
        QCOMPARE(about.lblDescription->text(), Prog.ProgramDescription);
        QCOMPARE(about.lblDisclaimer->text(), Prog.SplashNotice);
        QVERIFY(about.lblVersion->text().startsWith("Version 1.05 build "));
        QVERIFY(!about.picIcon->pixmap().isNull());
    }

    void systemInformationShowsThePrinterPortsOrSaysItCannot() {
        QTemporaryDir root;
        // The empty temporary folder acts as the proc, sys and dev roots. With no parport entries,
        // the report has nothing to show.
        ParportReport report(root.filePath("proc"), root.filePath("sys"), root.filePath("dev"));
        Svc().printerPorts = &report;
        frmAbout about;
        dialogs->Expect("System Information Is Unavailable At This Time");
        about.cmdSysInfo->click();

        // 888 decimal is 0x378, which is the base address the report prints for parport0 as LPT1.
        WriteFile(root.filePath("proc/parport0/base-addr"), "888\t1912\n");
        dialogs->Expect("PRINTER PORTS");
        about.cmdSysInfo->click();
        QVERIFY(
            dialogs->Last().text.startsWith("Printer port parport0 (LPT1)\n  Base address: 0x378"));

        // A program that cannot ask the system says so too.
        Svc().printerPorts = nullptr;
        // Without a printer-port report, the button shows the same unavailable message as with an
        // empty system.
        dialogs->Expect("System Information Is Unavailable At This Time");
        about.cmdSysInfo->click();
    }
};

KORVANE_UI_TEST(HelpTest)
#include "tst_help.moc"
