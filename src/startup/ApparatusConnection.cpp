/*
 * Brings up the link to the apparatus at start-up and takes it down at exit. ConnectToApparatus
 * connects the drive, then takes one of two paths. With the System Controller (Prog.Rabbit), it
 * tries the stored COM port and, if that fails, offers a scan, then starts the load cell.
 * Otherwise it opens the printer-port driver and settles on a printer port. Both paths end by
 * initializing the motor I/O. Port numbers chosen along the way are saved to the settings at once,
 * and the user's choices to stop go through EndProgram.
 */
#include "startup/ApparatusConnection.h"

#include <QFileInfo>

#include "startup/ProgramEnd.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "hw/Drive.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "hw/controller/ControllerSearch.h"
#include "loadcell/LoadAdc.h"
#include "params/Parameters.h"
#include "program/Settings.h"
#include "startup/ControllerSilencePrompt.h"
#include "tension/Servo.h"

namespace {

using RabbitStuff::SearchResult;
using RabbitStuff::StoredPortCheck;

// What to do on this system instead of running a driver installer: the
// printer ports are reached through the kernel's parallel-port devices.
QString AccessInstructions() {
    // The group named in the instructions is the owner of /dev/parport0 when that device exists
    // and has a group; otherwise it is "lp".
    QFileInfo device(QStringLiteral("/dev/parport0"));
    const QString group =
        device.exists() && !device.group().isEmpty() ? device.group() : QStringLiteral("lp");
    return "To give " + Prog.ProgramType +
           " access to the printer ports:\r\n"
           "1. Load the parallel-port device driver (as administrator: modprobe ppdev).\r\n"
           "2. Add your user to the group \"" +
           group + "\" that owns /dev/parport* (as administrator: usermod -aG " + group +
           " <user>), then log in again.\r\n\r\n"
           "Click OK when installation is complete";
}

// Zero means no port has been chosen yet, which is handled separately and does not count as
// missing. Any other number outside 1..10, or one whose base address is 0, is missing. For
// example, LPTnum 3 with LPTBase[3] == 0 is missing.
bool StoredPortMissing() {
    const int n = Param.LPTnum;
    if (n == 0)
        return false;
    return n < 1 || n > 10 || ParPort.LPTBase[n] == 0;
}

// The calibrations are read even without the controller, so that the
// records stored at exit are the ones the program found; sampling needs the
// controller, and so does the servo: factor 1 and a fresh state. Preparing
// the servo looks at no experiment type, so a stored static test never stops
// the program from starting; the break command refuses it.
void StartLoadCell() {
    loadADC::LoadCalibrations();
    if (!RabbitGlobals.Found)
        return;
    loadADC::ConfigureLoadSampling(-1, kMaxSamplesPerReading);
    PrepareServo();
}

QString Com(int n) {
    return "COM" + QString::number(n);
}

// Why the stored port cannot be used; empty when the controller answers on
// it. Firmware too old there ends the program.
QString StoredPortProblem() {
    // Too-old firmware goes to FirmwareNeeded before any message is built here.
    const int n = Param.COMnum;
    const StoredPortCheck check = RabbitStuff::CheckStoredPort(n);
    if (check == StoredPortCheck::FirmwareTooOld)
        FirmwareNeeded(RabbitGlobals.FirmwareVersion, false);
    switch (check) {
        case StoredPortCheck::Answers:
            return QString();
        case StoredPortCheck::NoneAssigned:
            return "No COM port assigned to System Controller";
        case StoredPortCheck::Missing:
            return "System Controller port " + Com(n) + " does not exist";
        case StoredPortCheck::Busy:
            return "System Controller port " + Com(n) + " is busy";
        // A silent port and too-old firmware both fall through to the generic "not found on COMn"
        // text.
        case StoredPortCheck::Silent:
        case StoredPortCheck::FirmwareTooOld:
            break;
    }
    return "System Controller not found on " + Com(n);
}

MyMsgBoxRequest ChoiceBox(const QString& problem) {
    QString ports;
    // Lists every existing port, marking busy ones. For example, COM1 free and COM3 busy give "
    // COM1 COM3 (busy)". It reads the table that ScanPorts fills in ChooseAndScan.
    for (int n = 1; n <= kHighestComPort; ++n) {
        const ComPortEntry& port = RabbitGlobals.ComPorts[n];
        if (port.exists)
            ports += " " + Com(n) + (port.free ? "" : " (busy)");
    }
    MyMsgBoxRequest box;
    box.message = problem + "\r\rCOM ports found:" + ports +
                  "\r\rSelect what you want to do:\r"
                  "Scan: automatically scan all available COM ports for the System Controller\r"
                  "Exit: exit the program\r"
                  "Continue: continue without the System Controller - the program will have "
                  "limited functionality but can be used, for example, to examine data or use "
                  "the stress/strain calculator";
    // The button order decides the numbers ChooseAndScan tests: it treats 1 as Scan and 3 as Exit.
    box.buttons = {"&Scan", "&Continue", "&Exit program", QString()};
    box.icon = Mb::Question;
    box.title = "SCAN FOR SYSTEM CONTROLLER";
    return box;
}

bool AskToScanAgain() {
    return MsgBox(
               "No System Controller found!  Re-scan?\r\r"
               "Make sure:\r"
               "  1. System Controller is turned on with the power light NOT flashing\r"
               "  2. Serial cable is securely connected between System Controller RUN port "
               "and PC COM port or the USB/Serial adapter cable\r"
               "  3. Program/Run switch is set to Run\r"
               "  4. Stop any programs on the PC accessing the COM port\r"
               "  5. Check the System Controller firmware is up-to-date",
               Mb::YesNo | Mb::Question, QString()) == Mb::Yes;
}

// One search over every free port in the search window; true when it found
// the controller. Firmware too old ends the program with the window still up.
bool ScanForController() {
    Dialogs& dialogs = *Svc().dialogs;
    bool shown = false;
    // The first progress report opens the status window and later ones only update it, so one
    // window shows the whole search.
    const SearchResult result = RabbitStuff::SearchForController([&](const QString& lines) {
        if (shown) {
            dialogs.UpdateStatus(lines);
            return;
        }
        dialogs.ShowStatus(lines, "Scanning COM ports for System Controller", false, "OK");
        shown = true;
    });
    if (result == SearchResult::FirmwareTooOld)
        FirmwareNeeded(RabbitGlobals.FirmwareVersion, false);
    dialogs.StatusDone();
    return result == SearchResult::Found;
}

// The choices after a problem with the stored port: true when a scan found
// the controller, false to go on without it. Exit ends the program.
bool ChooseAndScan(const QString& problem) {
    // Must run before ChoiceBox, which lists the ports this scan records.
    RabbitStuff::ScanPorts();
    if (RabbitGlobals.NumPortsFound == 0)
        EndProgram("No COM ports found on this computer", "PROGRAM ENDING");
    for (;;) {
        const int choice = Svc().dialogs->MyMsgBox(ChoiceBox(problem));
        // Exit ends the program here.
        if (choice == 3)
            EndProgram("No System Controller - " + Prog.ProgramType + " is ending",
                       "PROGRAM ENDING");
        // Any answer other than Scan, Continue included, goes on without the controller.
        if (choice != 1)
            return false;
        // Scans until one succeeds or the user declines to re-scan; declining returns to the
        // choice box rather than ending the program.
        do {
            if (ScanForController())
                return true;
        } while (AskToScanAgain());
    }
}

}  // namespace

// Loops until the driver opens or the user gives up. Nothing is done when Prog.UseHW32 is off. No
// ends the program; Yes shows the access instructions and, after OK, tries again.
void LoadHW32Driver() {
    for (;;) {
        if (!Prog.UseHW32)
            return;
        if (ParallelPort::OpenPortDriver())
            return;
        const int answer = MsgBox(
            "Failed to load the hardware driver library, HW32.DLL\r\n\r\n"
            "Do you want to try to install the driver now?\r\n"
            "(If you select No the program will terminate.)",
            Mb::YesNo | Mb::Critical, "HARDWARE DRIVER NOT INSTALLED");
        if (answer != Mb::Yes)
            EndProgram(QString(), "PROGRAM ENDING");
        MsgBox(AccessInstructions(), Mb::Information, QString());
    }
}

void SelectPrinterPort(AppWindows& windows) {
    ParallelPort::DiscoverPrinterPorts();
    // With no printer ports at all, the program cannot drive the apparatus and ends.
    if (ParPort.NumLPTPorts == 0)
        EndProgram(Prog.ProgramType +
                       " needs a printer port for connecting to the apparatus.\r"
                       "No printer ports are installed on this computer.",
                   "NO PRINTER PORTS");
    // An invalid stored number is reset to 0 and saved, so the check below then leads straight to
    // the port selection.
    if (StoredPortMissing()) {
        Param.LPTnum = 0;
        MsgBox("Printer port number saved in registry is invalid - value has been reset.",
               Mb::Exclamation, "BAD PRINTER PORT NUMBER");
        SaveSettingValue(true, "LPTnum", "0");
    }
    if (Param.LPTnum == 0) {
        MsgBox(
            "The Two-Point Bend equipment connects to the PC via a parallel printer port.\r\n\r\n" +
                Prog.ProgramType +
                " is not currently configured with the correct port number.\r\n"
                "Select the printer port on the next screen.\r\n\r\n"
                "You can check if it is the correct port by monitoring the input bits as you\r\n"
                "switch between \"local\" or \"remote\" control on the Stepper Motor Drive.\r\n"
                "The limit bits should toggle high and low as you do this.",
            Mb::Exclamation, "SELLECT PRINTER PORT");
        // The hardware window may set LPTnum; per AppWindows, its Cancel with no port ends the
        // program.
        windows.ShowHardwareWindow();
    }
    // Port addresses are set only once a port number is known.
    if (Param.LPTnum != 0)
        ParallelPort::SetPortAddresses();
}

void ConnectToApparatus(AppWindows& windows) {
    ConnectDrive();
    if (Prog.Rabbit) {
        AskThePersonWhenTheControllerIsSilent();
        FindSystemController();
        if (Prog.LoadCellType)
            StartLoadCell();
    } else {
        LoadHW32Driver();
        SelectPrinterPort(windows);
    }
    // Runs on both paths, after the controller or the printer port is settled.
    TheDrive().InitMotorIO(Prog.IsBendTest, false);
}

bool FindSystemController() {
    // Cleared first, so every early return leaves Found false; StartLoadCell reads it to decide
    // whether to sample.
    RabbitGlobals.Found = false;
    const QString problem = StoredPortProblem();
    // A non-empty problem means the stored port failed, so the user must choose. A controller
    // found by scan is announced before it is connected and saved.
    const bool byScan = !problem.isEmpty();
    if (byScan && !ChooseAndScan(problem))
        return false;

    const int n = RabbitGlobals.PortNumber;
    const QString& version = RabbitGlobals.FirmwareVersion;
    // Checked again after either path; this time the message names the web site.
    if (ControllerCodec::FirmwareTooOld(version))
        FirmwareNeeded(version, true);
    if (byScan)
        MsgBox("System Controller found on " + Com(n) + "\rFirmware version " + version,
               Mb::Information, "SYSTEM CONTROLLER FOUND");
    // When connecting fails, COMnum is left unchanged and the caller goes on without the
    // controller.
    if (!RabbitStuff::ConnectController(n)) {
        MsgBox("System Controller port " + Com(n) + " is busy", Mb::Exclamation,
               "SCAN FOR SYSTEM CONTROLLER");
        return false;
    }
    // The port is saved only after a successful connection.
    Param.COMnum = int16_t(n);
    SaveSettingValue(true, "COMnum", QString::number(n));
    return true;
}

void FirmwareNeeded(const QString& version, bool webSiteLine) {
    const QString moreInformation =
        webSiteLine ? QStringLiteral("More information can be found on the Korvane web site.")
                    : QStringLiteral(
                          "More information can be found in the online help file\r\r"
                          "or in the printed User's Manual.");
    MsgBox("The System Controller firmware version (" + version + ") is less than is needed\r(" +
               ControllerCodec::kMinimumFirmware + ") for this version of " + Prog.ProgramType +
               ".\r\rPlease update the firmware of the System Controller.\r\r" + moreInformation,
           Mb::Critical, "NEWER SYSTEM CONTROLLER FIRMWARE NEEDED");
    // The port is closed before the program ends.
    RabbitStuff::ClosePort();
    EndProgram("Newer System Controller firmware needed", "PROGRAM ENDING");
}

void ChoosePrinterPort(int number) {
    ParallelPort::UsePort(number);
    SaveSettingValue(true, "LPTnum", QString::number(number));
}

void RecoverPosition() {
    Drive& drive = TheDrive();
    // With SkipStartupZero, no kept position is read, the position becomes 0, and nothing is sent
    // to the drive.
    const std::optional<int32_t> kept = Prog.SkipStartupZero ? std::nullopt : drive.KeptPosition();
    Motor.MotorPosition = kept.value_or(0);
    if (!kept)
        return;
    // A nonzero kept position is offered to the user unless in debug mode: Yes marks the zero
    // valid, and No resets the position to 0. A kept value of 0, or debug mode, takes the value
    // without asking and leaves ZeroValid unchanged.
    if (*kept != 0 && !Param.DebugMode) {
        const int answer =
            MsgBox("The position recovered from the System Controller is " +
                       QString::number(*kept) + "\r\nDo you want to accept this value?",
                   Mb::YesNo | Mb::Question, QString());
        if (answer == Mb::Yes)
            Motor.ZeroValid = true;
        else
            Motor.MotorPosition = 0;
    }
    // The drive takes the program's switches and position again.
    drive.SendSwitches();
    drive.SetPosition(Motor.MotorPosition);
}

// Restores the port that was in use when the window opened. The program ends when there is still
// no port on a connected direct (non-controller) apparatus.
void CancelPrinterPortChoice(int portAtOpening) {
    ParallelPort::UsePort(portAtOpening);
    if (Param.LPTnum == 0 && Prog.Connected && !Prog.Rabbit)
        EndProgram(QString(), "PROGRAM ENDING");
}

void DisconnectApparatus() {
    // The parallel-port driver is closed only on the direct path and only when it is open. The
    // controller port is closed on both paths.
    if (!Prog.Rabbit && ParPort.HW32Open)
        ParallelPort::ClosePortDriver();
    RabbitStuff::ClosePort();
}
