#include "core/ProgramState.h"

#include "auto/AutoModeState.h"
#include "core/ProgramGlobals.h"
#include "data/DataGlobals.h"
#include "hw/ApTimer.h"
#include "hw/ParallelPort.h"
#include "mechanics/Fiber.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"

void ResetProgramState() {
    Prog = ProgramGlobals{};
    Param = Parameters{};
    ParameterState = ParameterStateRecord{};
    ApTimerGlobals = ApTimerState{};
    ParPort = ParallelPortGlobals{};
    AutoMode = AutoModeGlobals{};
    Data = DataGlobals{};
    FiberState = FiberModelState{};
}
