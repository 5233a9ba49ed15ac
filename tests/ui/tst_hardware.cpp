// The hardware window: choosing a printer port, the refusal without a
// choice, and Cancel with no port ending the program.

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "program/ProgramGlobals.h"
#include "startup/ProgramState.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "support/QtTestServices.h"
#include "support/RecordingPortIo.h"
#include "support/UiTest.h"
#include "ui/frmHardware.h"

// Each test slot opens its own frmHardware window. It runs against the recording port I/O that
// init sets up, so the tests can check port discovery, what is written to the port and what is
// stored, without a real parallel port.
class HardwareWindowTest : public QObject {
    Q_OBJECT

private:
    // Started in init with the recording port and finished in cleanup, so every slot begins from
    // freshly started services.
    QtTestServices services;
    // Taken from services after each Start, so it points at the dialogs of the current run and not
    // at an earlier one.
    ScriptedDialogs* dialogs = nullptr;
    MemorySettings& settings = services.settings;
    // init fills in its active devices and base addresses before discovery runs. The tests then
    // read its recorded writes and set its status byte.
    RecordingPortIo port;

private Q_SLOTS:
    void init() {
        // Start runs before the port is configured, because services are given &port. Opening the
        // driver and discovering ports come last, so discovery sees the bases set here.
        services.Start(ProgramKind::BivaneDirect, &port);
        dialogs = services.dialogs.get();
        ApTimer::Initialise();
        port.activeDevices = {"HW32Device1"};
        // The zero in the middle slot is a missing port, so discovery finds only two ports, and
        // the window lists exactly two.
        port.bases = {0x378, 0, 0x3BC};  // LPT1 and LPT3
        ParallelPort::OpenPortDriver();
        ParallelPort::DiscoverPrinterPorts();
    }
    void cleanup() {
        // Any problem the services report at the end of a test fails that test, with the report as
        // the failure message.
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void listsTheExistingPortsAndOkStoresTheChosenOne() {
        frmHardware window;
        // Only the two nonzero bases from init appear. The zero entry gives no line in the list.
        QCOMPARE(window.listLPTlist->count(), 2);
        QCOMPARE(window.listLPTlist->item(0)->text(), QString("LPT1 base address &h378"));
        QCOMPARE(window.listLPTlist->item(1)->text(), QString("LPT3 base address &h3BC"));
        QCOMPARE(window.cmdCancel->text(), QString("Quit program"));
        QCOMPARE(window.lblFrequency->text(),
                 QString("Select the printer port connected to the two-point bend apparatus."));
        // Row 1 is LPT3. OK stores 3 in Param and in settings under the program's section. It also
        // sets the status port to the base plus 1: 0x3BC + 1 = 0x3BD.
        window.listLPTlist->setCurrentRow(1);
        window.cmdOK->click();
        QCOMPARE(Param.LPTnum, int16_t(3));
        QCOMPARE(settings.values.value("BIVANE Direct/LPTnum"), QString("3"));
        QCOMPARE(ParPort.StatusPort, uint16_t(0x3BD));
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }

    void okWithoutAChoiceAsksForOne() {
        frmHardware window;
        // Row -1 leaves no current row, so OK has nothing to store.
        window.listLPTlist->setCurrentRow(-1);
        dialogs->Expect("You must select one of the printer ports from the list");
        window.cmdOK->click();
        QCOMPARE(dialogs->Last().style, Mb::Critical);
        // No port is stored. LPTnum stays 0, as in the other tests where no port is chosen.
        QCOMPARE(Param.LPTnum, int16_t(0));
    }

    // A focused list reports a current row without anything being selected;
    // that is no choice of port.
    void okWithOnlyACurrentRowAsksForAChoice() {
        frmHardware window;
        // NoUpdate moves the current row without touching the selection.
        window.listLPTlist->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        QCOMPARE(window.listLPTlist->currentRow(), 0);
        dialogs->Expect("You must select one of the printer ports from the list");
        window.cmdOK->click();
        QCOMPARE(Param.LPTnum, int16_t(0));
        // Neither Param nor settings gets a port number.
        QVERIFY(!settings.values.contains("BIVANE Direct/LPTnum"));
    }

    // Opening the window sets the lines up afresh: a move's leftover idle
    // byte (the direction line) is not where the tester starts from, and the
    // position the user has zeroed stays.
    void openingStartsFromAFreshSetUpAndKeepsThePosition() {
        // Port 1 is put in use before the window exists, so that the idle byte left over from the
        // move is there when the window opens.
        ParallelPort::UsePort(1);
        ParallelPort::PrepareMove(0, -10, 100, 0);  // closing: idle byte has the direction bit
        QCOMPARE(ParPort.IdleByte, uint8_t(0x08));
        Motor.MotorPosition = 4321;
        // Earlier writes are cleared, so the search below finds only writes made by opening the
        // window.
        port.writes.clear();
        frmHardware window;
        QCOMPARE(ParPort.IdleByte, uint8_t(0));
        QCOMPARE(window.Tester().State().outputByte, uint8_t(0));
        // 0x37A is LPT1's base 0x378 plus 2, the control register in the standard parallel port
        // layout. Opening the window writes 0 there.
        QVERIFY(std::find(port.writes.begin(), port.writes.end(),
                          RecordingPortIo::Write{0x37A, 0}) != port.writes.end());
        // The window resets the output lines but not the zeroed position. The 4321 set above
        // survives the opening.
        QCOMPARE(Motor.MotorPosition, int32_t(4321));
    }

    void inputsAreReadOnceAPortIsPicked() {
        frmHardware window;
        // Before any port is picked, the timer cannot read inputs and shows "..." instead of a
        // level.
        window.tmrIO_Timer();
        QCOMPARE(window.lblOpen->text(), QString("..."));
        window.listLPTlist->setCurrentRow(0);
        // A real mouse click on item 0 picks LPT1 at once. LPTnum becomes 1 without OK being
        // pressed.
        QTest::mouseClick(window.listLPTlist->viewport(), Qt::LeftButton, {},
                          window.listLPTlist->visualItemRect(window.listLPTlist->item(0)).center());
        QCOMPARE(Param.LPTnum, int16_t(1));
        // Only bit 0x20 of 0x78 is cleared. The next tick then reports the open-limit input as
        // High and leaves the close input Low.
        port.status = 0x78 ^ 0x20;  // the open-limit line is low: active
        window.tmrIO_Timer();
        QCOMPARE(window.lblOpen->text(), QString("High"));
        QCOMPARE(window.lblClose->text(), QString("Low"));
    }

    void cancelWithNoPortEndsTheProgram() {
        frmHardware window;
        window.listLPTlist->setCurrentRow(0);
        // cmdCancel_Click throws ProgramEnded when the window was opened with no port in use. It
        // is caught here so the test can go on checking.
        bool ended = false;
        try {
            window.cmdCancel_Click();
        } catch (const ProgramEnded&) {
            ended = true;
        }
        QVERIFY(ended);
        // Row 0 was current but never confirmed, so nothing is stored on the way out.
        QCOMPARE(Param.LPTnum, int16_t(0));
    }

    void cancelKeepsThePortOfTheOpening() {
        // A port is set up before the window opens. This turns the Cancel button from "Quit
        // program" into "Cancel" and gives Cancel a port to fall back to.
        Param.LPTnum = 1;
        ParallelPort::SetPortAddresses();
        frmHardware window;
        QCOMPARE(window.cmdCancel->text(), QString("Cancel"));
        window.listLPTlist->setCurrentRow(1);
        window.cmdCancel_Click();
        QCOMPARE(Param.LPTnum, int16_t(1));
        // The status port is still LPT1's, 0x378 + 1, not LPT3's 0x3BD for the row picked before
        // Cancel.
        QCOMPARE(ParPort.StatusPort, uint16_t(0x379));
    }
};

KORVANE_UI_TEST(HardwareWindowTest)
#include "tst_hardware.moc"
