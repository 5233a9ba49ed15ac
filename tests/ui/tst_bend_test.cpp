// The whole road of a bend test through the main window on the simulated
// rig: set up three fibers in the panel, zero in the zero window, load, break
// them in the moving window, answer "Report results?", and find three rows
// in the grid and in the data file, at the breaks the rig really saw. And the
// zero window's one way out without a zero: ending the program.

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <memory>

#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "data/DataFile.h"
#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "mechanics/Fiber.h"
#include "motion/Motion.h"
#include "motion/MoveCommands.h"
#include "params/Parameters.h"
#include "params/SetupPanelLogic.h"
#include "sim/SimulatedPortIo.h"
#include "startup/ProgramEnd.h"
#include "support/DirectDriveFixture.h"
#include "support/QtTestServices.h"
#include "support/UiTest.h"
#include "ui/SetupPanel.h"
#include "ui/frmMain.h"
#include "ui/frmMoving.h"
#include "ui/zero.h"

class BendTestRoad : public QObject {
    Q_OBJECT

private:
    QtTestServices services;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<SimulatedPortIo> port;
    QTemporaryDir dir;

    // The data file's rows as Python's csv module reads them.
    static QList<QStringList> ReadCsv(const QString& path) {
        QProcess python;
        python.start("python3", {"-c",
                                 "import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f))))\n",
                                 path});
        python.waitForFinished(30000);
        QList<QStringList> rows;
        for (const QJsonValue& row :
             QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
            QStringList cells;
            for (const QJsonValue& cell : row.toArray()) cells << cell.toString();
            rows << cells;
        }
        return rows;
    }

    // A break that comes while the detector's line still shows the one
    // before is seen only once the line has recovered, some steps on.
    int StepsWhileLineBusy(int i) const {
        const auto& breaks = port->Rig().Breaks();
        const BendRigConfig& rig = port->Rig().Config();
        const double busy = rig.breakPulseSeconds + rig.breakRecoverySeconds;
        const double apart =
            i == 0 ? busy + 1 : double(breaks[size_t(i)].ticks - breaks[size_t(i - 1)].ticks) / 1e9;
        return apart > busy ? 0 : int(std::ceil(busy * Motion.Request.rate));
    }

    // Works the zero window once it is up: run to zero, then close it.
    static void WorkTheZeroWindow(QStringList& captions) {
        QTimer::singleShot(0, [&captions] {
            auto* window = qobject_cast<zero*>(QApplication::activeModalWidget());
            if (!window) {
                captions << "no zero window";
                return;
            }
            captions << window->cmdRunToZero->text();
            window->cmdRunToZero->click();
            window->cmdCancel->click();
        });
    }

private Q_SLOTS:
    void init() {
        BendRigConfig config;
        config.fibersPerLoad = [] { return int(Param.TestingCount); };
        port = std::make_unique<SimulatedPortIo>(services.clock, config);
        services.Start(ProgramKind::BivaneDirect, port.get());
        dialogs = services.dialogs.get();
        ApTimer::Initialise();
        InitFiber(true);
        Param.Noisy = false;
        QVERIFY(ConnectDirectDrive(*port));
    }
    void cleanup() {
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void setUpZeroLoadBreakThreeAndFindThreeRows() {
        frmMain window;
        window.Load();
        // As at start-up: the datasheet is set up with the window, then the
        // data file is opened into it.
        InitDatasheet();
        QVERIFY(file2grd(dir.filePath("road.dat")));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Set up: three fibers, typed into the panel and left with Tab.
        QLineEdit* count = window.setupPanel->Field(PanelField::txtTestingCount);
        count->setFocus(Qt::MouseFocusReason);
        count->setText("3");
        window.setupPanel->Field(PanelField::txtLoadGap)->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(Param.TestingCount, int16_t(3));

        // Zero at the faceplates' contact.
        QStringList zeroCaptions;
        WorkTheZeroWindow(zeroCaptions);
        dialogs->Expect("ZERO POSITION INDICATOR");
        window.Button("cmdZero")->click();
        QCOMPARE(zeroCaptions, QStringList{"&Run to zero"});
        QCOMPARE(Motor.MotorPosition, int32_t(0));
        QVERIFY(Motor.ZeroValid);
        const int32_t trueZero = port->Rig().TruePosition();

        // Load: the rig takes three fresh fibers at the loading gap.
        window.Button("cmdLoad")->click();
        QCOMPARE(window.lblPosition->text(), QString::number(LoadPositionSteps()));
        QCOMPARE(port->Rig().Fibers().Intact(), 3);

        // Break: the moving window counts them, then the question.
        QStringList breakLabels;
        services.pump.onEveryPump = [&] {
            const QString text = window.moving->lblStatus->text();
            if (window.moving->isVisible() && !text.isEmpty() &&
                (breakLabels.isEmpty() || breakLabels.last() != text))
                breakLabels << text;
        };
        dialogs->Expect("REPORT RESULTS", Mb::Yes);
        window.Button("cmdBreak")->click();
        services.pump.onEveryPump = nullptr;
        QCOMPARE(dialogs->Last().text, QString("3 breaks detected\r\nReport results?"));
        // Breaks close together may fall within one refresh of the label.
        QVERIFY2(breakLabels.size() >= 2 && breakLabels.first() == "Broken 0 of 3",
                 qPrintable(breakLabels.join(" | ")));
        for (int i = 1; i < breakLabels.size(); ++i)
            QVERIFY(breakLabels[i] > breakLabels[i - 1] && breakLabels[i].endsWith(" of 3"));

        // Three rows in the grid and the same three in the file, each at a
        // break the rig saw, to within a step.
        const auto& breaks = port->Rig().Breaks();
        QCOMPARE(int(breaks.size()), 3);
        const int rows = Data.grdResults.Rows();
        const QList<QStringList> file = ReadCsv(Param.DataFileName);
        QVERIFY(file.size() >= 3);

        for (int i = 0; i < 3; ++i) {
            const QStringList cells = Data.grdResults.RowCells(rows - 3 + i).mid(1);
            QCOMPARE(file[file.size() - 3 + i], cells);
            QVERIFY2(cells.size() == 15, qPrintable(cells.join(",")));
            QCOMPARE(cells[2], QString::number(i + 1));
            const int32_t recorded = Motor.BreakTable[size_t(i + 1)].position;
            const int32_t truth = breaks[size_t(i)].truePosition - trueZero;
            QVERIFY2(std::abs(recorded - truth) <= 1 + StepsWhileLineBusy(i),
                     qPrintable(QString("break %1 recorded at %2, truly at %3")
                                    .arg(i + 1)
                                    .arg(recorded)
                                    .arg(truth)));
        }
    }

    // Without a zero, Cancel asks: Retry keeps the window up, Cancel ends the
    // program without another word; once zeroed the window may go.
    void theZeroWindowStaysUntilZeroedOrTheProgramEnds() {
        zero window;
        window.show();
        dialogs->Expect("POSITIONS NOT YET SYNCHRONIZED", Mb::Retry);
        window.cmdCancel->click();
        QVERIFY(window.isVisible());
        QCOMPARE(services.process.exits, QList<int>{});
        dialogs->Expect("POSITIONS NOT YET SYNCHRONIZED", Mb::Cancel);
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, window.cmdCancel_Click());
        QCOMPARE(services.process.exits, QList<int>{kEndedStatus});
        QCOMPARE(dialogs->shown.size(), size_t(2));
        Motor.ZeroValid = true;
        window.cmdCancel->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }
};

KORVANE_UI_TEST(BendTestRoad)
#include "tst_bend_test.moc"
