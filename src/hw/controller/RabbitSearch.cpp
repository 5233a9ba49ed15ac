// Finding the System Controller: probing and scanning the serial ports, the
// search window, identification with the firmware check, and the choices
// offered at start-up when the stored port does not answer.

#include "startup/ProgramEnd.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/controller/RabbitStuff.h"
#include "params/Parameters.h"
#include "program/Settings.h"

namespace RabbitStuff {

namespace {

using namespace ControllerCodec;

QString Com(int n) {
    return "COM" + QString::number(n);
}

// Gives no link when no serial service is installed or the number is outside 1 to kHighestComPort;
// callers treat that as a port that cannot be opened.
std::unique_ptr<SerialLink> MakeLink(int comNumber) {
    if (!Svc().serial || comNumber < 1 || comNumber > kHighestComPort)
        return nullptr;
    return Svc().serial->MakeForCom(comNumber);
}

// Joins the search-window lines of ports 1 to kHighestComPort with CR LF; entry 0 is never shown.
QString SearchText() {
    QStringList lines;
    for (int n = 1; n <= kHighestComPort; ++n) lines << RabbitGlobals.ComPorts[n].line;
    return lines.join("\r\n");
}

// Reads the version reply for up to a second; returns what came.
QByteArray ReadVersionReply(SerialLink& port) {
    QByteArray text;
    ApTimerRecord timer;
    ApTimer::Start(timer, kIdentifyTimeout);
    // DoEvents keeps windows running; the loop leaves once the reply line is complete, or returns
    // whatever part came when the second is up.
    while (!ApTimer::Expired(timer)) {
        DoEvents();
        text += port.ReadAll();
        if (VersionReplyComplete(text))
            break;
    }
    return text;
}

// Why the stored port cannot be used; empty when the controller answers on it.
QString StoredPortProblem() {
    const int n = Param.COMnum;
    if (n == 0)
        return "No COM port assigned to System Controller";
    // A number outside 1 to kHighestComPort counts as missing without a probe; ProbePort gives 0
    // free, 1 busy, 2 missing.
    const int probe = n >= 1 && n <= kHighestComPort ? ProbePort(n) : 2;
    if (probe == 2)
        return "System Controller port " + Com(n) + " does not exist";
    if (probe == 1)
        return "System Controller port " + Com(n) + " is busy";
    // Identifying a free port also reads its firmware version; only then is the port taken as the
    // controller's.
    if (!IdentifyPort(n))
        return "System Controller not found on " + Com(n);
    RabbitGlobals.PortNumber = int16_t(n);
    return QString();
}

MyMsgBoxRequest ChoiceBox(const QString& problem) {
    QString ports;
    // Lists the ports the last scan found, marking busy ones; ports that do not exist are left
    // out.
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
    // ChooseAndScan reads answer 1 as Scan, 3 as Exit and any other as Continue, so this order
    // decides what each button does.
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

// The choices after a problem with the stored port: true when a scan found
// the controller, false to go on without it. Exit ends the program.
bool ChooseAndScan(const QString& problem) {
    // The scan fills the table the choice box lists; with no port at all, free or busy, the
    // program ends before any choice.
    ScanPorts();
    if (RabbitGlobals.NumPortsFound == 0)
        EndProgram("No COM ports found on this computer", "PROGRAM ENDING");
    // When a scan fails and no rescan is wanted, the choice box comes back, so the person may
    // still continue or exit.
    for (;;) {
        const int choice = Svc().dialogs->MyMsgBox(ChoiceBox(problem));
        if (choice == 3)
            EndProgram("No System Controller - " + Prog.ProgramType + " is ending",
                       "PROGRAM ENDING");
        if (choice != 1)
            return false;
        do {
            if (SearchForController())
                return true;
        } while (AskToScanAgain());
    }
}

}  // namespace

int ProbePort(int comNumber) {
    // The entry starts as existing and free and is narrowed: Ok keeps both and closes again, Busy
    // clears free, anything else clears both.
    ComPortEntry& entry = RabbitGlobals.ComPorts[std::clamp(comNumber, 0, kHighestComPort)];
    entry.exists = true;
    entry.free = true;
    std::unique_ptr<SerialLink> link = MakeLink(comNumber);
    const SerialLink::OpenResult result = link ? link->Open() : SerialLink::OpenResult::NotFound;
    if (result == SerialLink::OpenResult::Ok) {
        link->Close();
        return 0;
    }
    entry.free = false;
    if (result == SerialLink::OpenResult::Busy)
        return 1;
    entry.exists = false;
    return 2;
}

QString ScanPorts() {
    for (ComPortEntry& entry : RabbitGlobals.ComPorts) entry = ComPortEntry{};
    int found = 0;
    QString free;
    for (int n = 1; n <= kHighestComPort; ++n) {
        const int result = ProbePort(n);
        // Free and busy ports both count as found; only free ones are listed, e.g. COM3 and COM5
        // free give "COM3 COM5 " with a trailing blank.
        if (result <= 1)
            ++found;
        if (result == 0)
            free += Com(n) + " ";
    }
    RabbitGlobals.NumPortsFound = int16_t(found);
    RabbitGlobals.FreePorts = free;
    return free;
}

bool IdentifyPort(int comNumber) {
    std::unique_ptr<SerialLink> link = MakeLink(comNumber);
    if (!link || link->Open() != SerialLink::OpenResult::Ok)
        return false;
    // The link becomes the global port because ReadRecordCount exchanges through it; stale input
    // is discarded first.
    RabbitGlobals.Port = std::move(link);
    SerialLink& port = *RabbitGlobals.Port;
    port.DiscardInput();
    port.Write(kVersionRequest);
    const QByteArray reply = ReadVersionReply(port);
    // A reply cut off before its line ended is no version: taking it would
    // end the program on a firmware "version" of half a number.
    const bool answers = VersionReplyComplete(reply);
    // Too-old firmware leads to FirmwareNeeded, which ends the program; otherwise the record count
    // is read into the globals.
    if (answers) {
        RabbitGlobals.FirmwareVersion = VersionFromReply(reply);
        if (FirmwareTooOld(RabbitGlobals.FirmwareVersion))
            FirmwareNeeded(RabbitGlobals.FirmwareVersion, false);
        (void)ReadRecordCount();
    }
    // Closed even after success, so the caller must open the port again with OpenControllerPort.
    ClosePort();
    return answers;
}

bool SearchForController() {
    ScanPorts();
    // ScanPorts has just cleared every line; each gets a padded port label that the outcome is
    // appended to.
    for (int n = 1; n <= kHighestComPort; ++n)
        RabbitGlobals.ComPorts[n].line = "            " + Com(n) + ":  ";
    Dialogs& dialogs = *Svc().dialogs;
    dialogs.ShowStatus(SearchText(), "Scanning COM ports for System Controller", false, "OK");
    bool found = false;
    // Stops at the first port that answers, so later ports keep only their label; a short pause
    // follows each port unless found.
    for (int n = 1; n <= kHighestComPort && !found; ++n) {
        ComPortEntry& entry = RabbitGlobals.ComPorts[n];
        if (!entry.exists) {
            entry.line += "port not found";
        } else if (!entry.free) {
            entry.line += "port busy";
        } else {
            found = IdentifyPort(n);
            entry.line += found ? "System Controller found" : "System Controller not found";
            if (found)
                RabbitGlobals.PortNumber = int16_t(n);
        }
        dialogs.UpdateStatus(SearchText());
        if (!found && n < kHighestComPort)
            ApTimer::Wait(kSearchPause);
    }
    dialogs.StatusDone();
    return found;
}

bool OpenControllerPort(int comNumber) {
    // Any open port is closed first, so a failed open leaves no port and later exchanges return
    // false.
    ClosePort();
    std::unique_ptr<SerialLink> link = MakeLink(comNumber);
    if (!link || link->Open() != SerialLink::OpenResult::Ok)
        return false;
    RabbitGlobals.Port = std::move(link);
    return true;
}

void ClosePort() {
    RabbitGlobals.Port.reset();
}

void FirmwareNeeded(const QString& version, bool webSiteLine) {
    // IdentifyPort passes false, FindSystemController true; the flag only picks the message's
    // closing line.
    const QString moreInformation =
        webSiteLine ? QStringLiteral("More information can be found on the Korvane web site.")
                    : QStringLiteral(
                          "More information can be found in the online help file\r\r"
                          "or in the printed User's Manual.");
    MsgBox("The System Controller firmware version (" + version + ") is less than is needed\r(" +
               kMinimumFirmware + ") for this version of " + Prog.ProgramType +
               ".\r\rPlease update the firmware of the System Controller.\r\r" + moreInformation,
           Mb::Critical, "NEWER SYSTEM CONTROLLER FIRMWARE NEEDED");
    ClosePort();
    EndProgram("Newer System Controller firmware needed", "PROGRAM ENDING");
}

bool FindSystemController() {
    // Cleared first so every failing return leaves it false.
    RabbitGlobals.Found = false;
    const QString problem = StoredPortProblem();
    // An empty problem means IdentifyPort already found the controller on the stored port;
    // otherwise the person's choices decide, and Continue returns false.
    const bool byScan = !problem.isEmpty();
    if (byScan && !ChooseAndScan(problem))
        return false;

    const int n = RabbitGlobals.PortNumber;
    const QString& version = RabbitGlobals.FirmwareVersion;
    if (FirmwareTooOld(version))
        FirmwareNeeded(version, true);
    if (byScan)
        MsgBox("System Controller found on " + Com(n) + "\rFirmware version " + version,
               Mb::Information, "SYSTEM CONTROLLER FOUND");
    // IdentifyPort closed the port, so it is opened again; another program may have taken it
    // meanwhile, reported as busy.
    if (!OpenControllerPort(n)) {
        MsgBox("System Controller port " + Com(n) + " is busy", Mb::Exclamation,
               "SCAN FOR SYSTEM CONTROLLER");
        return false;
    }
    // Records the port in Param.COMnum, which StoredPortProblem checks first, and saves it as the
    // COMnum setting.
    Param.COMnum = int16_t(n);
    SaveSettingValue(true, "COMnum", QString::number(n));
    RabbitGlobals.Found = true;
    return true;
}

}  // namespace RabbitStuff
