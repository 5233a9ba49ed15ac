/*
 * Puts every program-wide state record listed here back to its default-constructed value, so the
 * program state starts over from known values.
 */
#include "core/ProgramState.h"

#include "auto/AutoModeState.h"
#include "core/ProgramEnd.h"
#include "core/ProgramGlobals.h"
#include "data/DataGlobals.h"
#include "data/GridCommands.h"
#include "hw/ApTimer.h"
#include "hw/MotorState.h"
#include "hw/ParallelPort.h"
#include "hw/RabbitStuff.h"
#include "loadcell/CalibrationCommands.h"
#include "loadcell/LoadAdc.h"
#include "mechanics/Fiber.h"
#include "motion/Motor.h"
#include "motion/RunToBreak.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"

// Each record is replaced whole, so every field returns to its default; globals not listed here,
// such as Loader and EmailState, keep their values.
void ResetProgramState() {
    Prog = ProgramGlobals{};
    Param = Parameters{};
    ParameterState = ParameterStateRecord{};
    ApTimerGlobals = ApTimerState{};
    RabbitGlobals = RabbitStuffState{};
    LoadCell = LoadCellGlobals{};
    ProgramEndGlobals = ProgramEndState{};
    CalWindow = CalibrationWindowState{};
    ParPort = ParallelPortGlobals{};
    Motor = MotorGlobals{};
    Motion = MotionGlobals{};
    BreakRun = BreakRunGlobals{};
    AutoMode = AutoModeGlobals{};
    Data = DataGlobals{};
    GridCmd = GridCommandGlobals{};
    FiberState = FiberModelState{};
}
