#include "startup/FixProgramType.h"

#include "auto/AutoModeState.h"
#include "data/DataGlobals.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "params/Parameters.h"
#include "program/Settings.h"
#include "seams/Services.h"

namespace {

// The data file and the automatic-mode script of an earlier run are chosen
// again (or read from the stored parameters) before they are used; the
// position is not synchronized until this start-up makes it so.
void StartRunSettingsAfresh() {
    Motor.ZeroValid = false;
    Param.DataFileName.clear();
    Data.DataDirectory.clear();
    AutoMode.AutoModeRunning = false;
    Param.AutoScript.clear();
    Param.AutoLoopCount = 1;
    Param.AutoIndex = 1;
}

// "ForceDebug" in the program's settings section starts the program in debug
// mode, announced by three beeps.
void ApplyForceDebug() {
    Param.DebugMode = false;
    bool forced = false;
    if (!TextToBool(GetSettingValue(true, "ForceDebug", "False"), forced) || !forced)
        return;
    Param.DebugMode = true;
    ApTimer::Initialise();
    Svc().sound->Beep();
    ApTimer::Wait(0.2f);
    Svc().sound->Beep();
    ApTimer::Wait(0.2f);
    Svc().sound->Beep();
}

}  // namespace

void FixProgramType(ProgramKind kind) {
    SetProgramType(kind);
    StartRunSettingsAfresh();
    ApplyForceDebug();
}
