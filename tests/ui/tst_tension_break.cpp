// The tension tester's Break command in the main window, with the simulated
// tension tester inside the program on the virtual clock: the run pulls the
// fiber to its break in the moving window, asks whether to report it, and
// the row appears in the grid and in the data file.

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "data/DataFile.h"
#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "hw/ApTimer.h"
#include "hw/Drive.h"
#include "hw/Motor.h"
#include "hw/controller/RabbitStuff.h"
#include "loadcell/LoadAdc.h"
#include "mechanics/Fiber.h"
#include "params/Parameters.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "sim/sc/InProcessController.h"
#include "support/QtTestServices.h"
#include "support/TensileSetUp.h"
#include "support/UiTest.h"
#include "tension/Servo.h"
#include "ui/frmMain.h"
#include "ui/frmMoving.h"

class TensionBreakTest : public QObject {
    Q_OBJECT

private:
    QtTestServices services;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<InProcessController> controller;
    QTemporaryDir dir;
    LoadCellTruth cell;

private Q_SLOTS:
    void init() {
        services.Start(ProgramKind::Kortel);
        dialogs = services.dialogs.get();
        ApTimer::Initialise();
        const ControllerConfig config = Config(RigMode::Tensile, 17);
        controller = std::make_unique<InProcessController>(services.clock, config, 1);
        Svc().serial = controller.get();
        QVERIFY(RabbitStuff::OpenControllerPort(1));
        RabbitGlobals.Found = true;
        QVERIFY(DriveCountingFromZero());
        cell = config.rig.cells[0];
        InitFiber(false);
        Param.Noisy = false;
        Param.WaitBeforeBreak = 0;
        Param.AutoGotoLoadPos = false;
        QVERIFY(dir.isValid());
    }
    void cleanup() {
        Servo.View = nullptr;
        RabbitStuff::ClosePort();
        controller.reset();
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // Break is on once the controller is found; a click runs the tension
    // run, and the reported break is one more row in the grid and the file.
    void breakRunsTheTensionRunAndTheRowAppears() {
        frmMain window;
        window.Load();
        InitDatasheet();
        QVERIFY(file2grd(dir.filePath("tension.dat")));
        QVERIFY(CalibrateFromTruth(cell, 64));
        QVERIFY(window.Button("cmdBreak")->isEnabled());
        QCOMPARE(controller->Control("strength 1500").left(2), QString("ok"));
        Param.ExptType = 1;
        Param.ExptStressRate = 100;
        Param.PreloadType = 0;
        const int32_t count = Param.SpecimenCount;
        const int rows = Data.grdResults.Rows();

        QStringList captions;
        services.pump.onEveryPump = [&] {
            if (window.moving->isVisible() && !captions.contains(window.moving->lblCaption->text()))
                captions << window.moving->lblCaption->text();
        };
        dialogs->Expect("REPORT RESULTS", Mb::Yes);
        window.Button("cmdBreak")->click();
        services.pump.onEveryPump = nullptr;
        QCOMPARE(captions, QStringList({"BREAKING FIBER"}));
        QVERIFY(dialogs->Last().text.startsWith("Fiber break detected ("));

        QCOMPARE(Data.grdResults.Rows(), rows + 1);
        const QStringList cells = Data.grdResults.RowCells(rows).mid(1);
        QCOMPARE(cells.value(0), QString::number(count));
        QCOMPARE(Param.SpecimenCount, count + 1);
        QFile file(dir.filePath("tension.dat"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(cells.value(1).toLatin1()));
    }
};

KORVANE_UI_TEST(TensionBreakTest)
#include "tst_tension_break.moc"
