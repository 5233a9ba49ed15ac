/*
 * Puts every module's global state back to its default-constructed value, one assignment per
 * global, so that each test starts as a fresh process does. Nothing here reads one global while
 * resetting another, so the order of the assignments does not matter. A global added to any module
 * keeps its old value between cases unless it is also listed here.
 */
#include "startup/ProgramState.h"

#include "program/WritableProgramGlobals.h"
#include "auto/AutoModeState.h"
#include "auto/Email.h"
#include "auto/AutoScript.h"
#include "auto/Loader.h"
#include "startup/ProgramEnd.h"
#include "program/ProgramGlobals.h"
#include "data/DataGlobals.h"
#include "data/GridCommands.h"
#include "hw/ApTimer.h"
#include "hw/LoaderPort.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "hw/controller/RabbitStuff.h"
#include "loadcell/CalibrationCommands.h"
#include "loadcell/LoadAdc.h"
#include "mechanics/Fiber.h"
#include "motion/GrooveMeasurement.h"
#include "motion/Motion.h"
#include "motion/RunToBreak.h"
#include "params/ConfigFile.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "params/SafeFile.h"
#include "tension/CaptureRing.h"
#include "tension/Servo.h"
#include "tension/StripAnalysis.h"
#include "tension/TensionAnalysis.h"

void ResetProgramState() {
    // Of all these globals, only ProgramGlobals is reset through an accessor rather than by its
    // name.
    WritableProgramGlobals() = ProgramGlobals{};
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
    Groove = GrooveDepthGlobals{};
    BreakRun = BreakRunGlobals{};
    AutoMode = AutoModeGlobals{};
    EmailState = EmailGlobals{};
    AutoScripts = AutoScriptGlobals{};
    Loader = LoaderGlobals{};
    LoaderPort = LoaderPortGlobals{};
    Data = DataGlobals{};
    GridCmd = GridCommandGlobals{};
    FiberState = FiberModelState{};
    ConfigFiles = ConfigFileGlobals{};
    SafeFiles = SafeFileGlobals{};
    Servo = ServoGlobals{};
    TensionLoad = TensionLoadGlobals{};
    // This clears the sample arrays and sets running back to false, so a case that ended in the
    // middle of a capture cannot take samples in the next one.
    Capture = CaptureRing{};
    TensionResult = TensionResultGlobals{};
    StripResult = StripResultGlobals{};
}
