/*
 * Runs start-up step by step and handles the main window's shut-down. Main fixes the program type
 * and installs DisconnectApparatus as the shut-down hook, so that any EndProgram from then on
 * releases the apparatus first. It then refuses a second instance, checks the timer, connects and
 * zeroes the apparatus, and opens the stored data file. ShutDown confirms with the person, then
 * disconnects and saves the parameters and settings.
 */
#include "startup/Startup.h"

#include "auto/Loader.h"
#include "startup/ApparatusConnection.h"
#include "startup/FixProgramType.h"
#include "seams/Services.h"
#include "data/DataFile.h"
#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "hw/controller/RabbitStuff.h"
#include "mechanics/Fiber.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "program/Settings.h"
#include "platform/InstanceLock.h"
#include "platform/ProcessPriority.h"

namespace {

// Returns true when another instance holds the lock. The splash is already showing at that point,
// so it has to be unloaded here before Main returns false.
bool RefuseSecondInstance(AppWindows& windows, InstanceLock& lock) {
    if (lock.TryClaim(Prog.ProgramType))
        return false;
    MsgBox("Only one instance of " + Prog.ProgramType + " is permitted\r\n" +
               " at a time. This instance is terminating.",
           Mb::Critical, "THIS INSTANCE OF " + Prog.ProgramType + " IS CLOSING");
    windows.UnloadSplash();
    return true;
}

void CheckPrecisionTimer() {
    ApTimer::Initialise();
    const int64_t frequency = ApTimer::Frequency();
    const QString& type = Prog.ProgramType;
    // EndProgram never returns, so the speed check below runs only when the frequency is not zero.
    if (frequency == 0)
        EndProgram("This computer does not implement a precision timer.\rThe " + type +
                       " program can not be run on this computer. \rPlease try running " + type +
                       " on a newer computer.",
                   "PROGRAM ENDING");
    if (frequency < ApTimer::MinimumFrequency)
        EndProgram("The high precision timer does not run fast enough on this\rcomputer for the " +
                       type + " program to run smoothly. \rPlease try running " + type +
                       " on a faster computer.",
                   "PROGRAM ENDING");
}

void EstablishZero(AppWindows& windows) {
    // No zeroing window is needed in debug mode, when the stored zero is still valid (a bend test
    // always zeroes again), when a controller edition found no controller, or when zeroing is
    // skipped. In all of these cases the zero counts as valid.
    const bool zeroNotNeeded = Param.DebugMode || (Motor.ZeroValid && !Prog.IsBendTest) ||
                               (Prog.Rabbit && !RabbitGlobals.Found) || Prog.SkipStartupZero;
    if (zeroNotNeeded) {
        Motor.ZeroValid = true;
        return;
    }
    // The zero window decides Motor.ZeroValid; if it is still false afterwards, Main ends the
    // program.
    windows.ShowZeroWindow();
}

// The automatic loader and the datasheet.
void InitialiseLoaderAndDatasheet() {
    LoaderInit(false);
    LoaderTakeStoredInsert();
    InitDatasheet();
}

// Opens the stored data file; returns false when it cannot be opened.
bool OpenStoredDataFile() {
    return file2grd(Param.DataFileName);
}

void AskForDataFile(AppWindows& windows) {
    ShowDataFileRequest();
    windows.OpenDataFileCommand();
}

}  // namespace

void ShowDataFileRequest() {
    MsgBox(Prog.ProgramType +
               " must be connected to a data file which is used for\r\n"
               "saving all experimental data. Please choose an existing data\r\n"
               "file or enter the name of a new file",
           Mb::Exclamation, "OPEN DATA FILE");
}

bool Main(ProgramKind kind, AppWindows& windows, InstanceLock& lock,
          const std::function<void()>& openApparatus) {
    FixProgramType(kind);
    // Whatever ends the program from here on releases the apparatus first.
    Svc().process->SetShutdownHook(DisconnectApparatus);
    InitFiber(Prog.IsBendTest);
    LoadParameters();
    windows.ShowSplash();
    if (RefuseSecondInstance(windows, lock))
        return false;
    // This runs only after the instance check, so a refused second copy never opens the simulated
    // apparatus.
    if (openApparatus)
        openApparatus();
    windows.LoadMainWindow();
    DoEvents();
    CheckPrecisionTimer();
    ConnectToApparatus(windows);
    RecoverPosition();
    windows.ShowPosition();
    EstablishZero(windows);
    if (!Motor.ZeroValid)
        EndProgram(QString(), "PROGRAM ENDING");
    InitialiseLoaderAndDatasheet();
    if (!Param.DataFileName.isEmpty() && !OpenStoredDataFile())
        Param.DataFileName.clear();
    windows.ShowMainWindow();
    // The position is shown again now that the main window is visible. The first ShowPosition ran
    // before the window was shown.
    windows.ShowPosition();
    windows.FillMainWindowFields();
    RaiseProcessPriority();
    windows.UnloadSplash();
    DoEvents();
    // The request comes only after the splash is unloaded, so the message box is not hidden behind
    // it.
    if (Param.DataFileName.isEmpty())
        AskForDataFile(windows);
    return true;
}

bool ShutDown() {
    // Nothing is asked in debug mode, or while EndProgram is unloading the windows; in those cases
    // shut-down goes straight on.
    if (!Param.DebugMode && !ProgramEndGlobals.Ending &&
        MsgBox("Are you sure you want to exit the program?",
                                  Mb::YesNo | Mb::Question, "EXIT PROGRAM") != Mb::Yes)
        return false;
    DisconnectApparatus();
    SaveParameters();
    // Only the direct-drive editions, where Prog.Rabbit is false, store their step rate.
    if (!Prog.Rabbit)
        SaveSettingValue(true, "DirectMaxStepRate", QString::number(Param.MaxStepRate));
    const QString widths = ColWidthsString();
    if (!widths.isEmpty())
        SaveSettingValue(true, "GridColWidths", widths);
    // A failed flush is reported, but ShutDown still returns true and the program still ends.
    if (!Svc().settings->Flush())
        MsgBox("The settings could not be saved to\r\n" + Svc().settings->Location() +
                   "\r\n\r\nSettings changed while the program was running have been lost.",
               Mb::Exclamation, "SETTINGS NOT SAVED");
    return true;
}
