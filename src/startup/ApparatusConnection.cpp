#include "startup/ApparatusConnection.h"

#include <QFileInfo>

#include "startup/ProgramEnd.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "hw/Drive.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "hw/controller/RabbitStuff.h"
#include "loadcell/LoadAdc.h"
#include "params/Parameters.h"
#include "program/Settings.h"

namespace {

// What to do on this system instead of running a driver installer: the
// printer ports are reached through the kernel's parallel-port devices.
QString AccessInstructions() {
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

bool StoredPortMissing() {
    const int n = Param.LPTnum;
    if (n == 0)
        return false;
    return n < 1 || n > 10 || ParPort.LPTBase[n] == 0;
}

// The calibrations are read even without the controller, so that the
// records stored at exit are the ones the program found; sampling needs the
// controller. (The servo of the tensile types starts here too once it
// exists.)
void StartLoadCell() {
    loadADC::LoadCalibrations();
    if (RabbitGlobals.Found)
        loadADC::ConfigureLoadSampling(-1, kMaxSamplesPerReading);
}

}  // namespace

void LoadHW32Driver() {
    for (;;) {
        Prog.HW32Handle = 0;
        if (!Prog.UseHW32)
            return;
        if (ParallelPort::OpenPortDriver())
            return;
        const int answer = MsgBox(
            "Failed to load the hardware driver library, HW32.DLL\r\n\r\n"
            "Do you want to try to install the driver now?\r\n"
            "(If you select No the program will terminate.)",
            Mb::YesNo | Mb::Critical, "HARDWARE DRIVER NOT INSTALLED");
        if (answer != Mb::Yes) {
            Prog.DebugMode = true;  // no exit question
            EndProgram(QString(), "PROGRAM ENDING");
        }
        MsgBox(AccessInstructions(), Mb::Information, QString());
    }
}

void SelectPrinterPort(AppWindows& windows) {
    ParallelPort::DiscoverPrinterPorts();
    if (ParPort.NumLPTPorts == 0)
        EndProgram(Prog.ProgramType +
                       " needs a printer port for connecting to the apparatus.\r"
                       "No printer ports are installed on this computer.",
                   "NO PRINTER PORTS");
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
        windows.ShowHardwareWindow();
    }
    if (Param.LPTnum != 0)
        ParallelPort::SetPortAddresses();
}

void ConnectToApparatus(AppWindows& windows) {
    ConnectDrive();
    if (Prog.Rabbit) {
        RabbitStuff::FindSystemController();
        if (Prog.LoadCellType)
            StartLoadCell();
    } else {
        LoadHW32Driver();
        SelectPrinterPort(windows);
    }
    TheDrive().InitMotorIO(Prog.IsBendTest, false);
}

void ChoosePrinterPort(int number) {
    ParallelPort::UsePort(number);
    SaveSettingValue(true, "LPTnum", QString::number(number));
}

void RecoverPosition() {
    Drive& drive = TheDrive();
    const std::optional<int32_t> kept = Prog.SkipStartupZero ? std::nullopt : drive.KeptPosition();
    Motor.MotorPosition = kept.value_or(0);
    if (!kept)
        return;
    if (*kept != 0 && !Prog.DebugMode) {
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

void CancelPrinterPortChoice(int portAtOpening) {
    ParallelPort::UsePort(portAtOpening);
    if (Param.LPTnum == 0 && Prog.Connected && !Prog.Rabbit)
        EndProgram(QString(), "PROGRAM ENDING");
}

void DisconnectApparatus() {
    if (!Prog.Rabbit && Prog.HW32Open)
        ParallelPort::ClosePortDriver();
    RabbitStuff::ClosePort();
}
