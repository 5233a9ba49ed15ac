#include "motion/MoveCommands.h"

#include <QString>
#include <cmath>

#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "loadcell/LoadAdc.h"
#include "motion/Motion.h"
#include "motion/RunContext.h"
#include "motion/RunToBreak.h"
#include "params/NumberFormat.h"
#include "params/Parameters.h"
#include "params/Utilities.h"

namespace {

// What the person is told of when a command's move ends unexpectedly: a stop,
// a hard limit, local control or a drive that is not safe to move.
constexpr uint8_t kCommandReports = kReportStopped | kReportHardLimit | kReportNotSafe;

}  // namespace

int32_t LoadPositionSteps() {
    if (Param.MicronsPerStep <= 0)
        return 0;
    return int32_t(std::lround(Param.LoadGap * 1000 / Param.MicronsPerStep));
}

void LoadFibers() {
    const int32_t target = LoadPositionSteps();
    // Opening only: the faceplates are never closed to reach the load position.
    if (target > Motor.MotorPosition || CurrentRunContext().AutomaticRun())
        Move(target, Param.MaxStepRate, 0, kCommandReports, "MOVING TO FIBER LOAD POSITION");
}

void LoadFiberCapstans() {
    // Closing the capstans can only slacken a fiber, so they move from
    // either side of their load position.
    if (Motor.MotorPosition != kCapstanLoadPosition || CurrentRunContext().AutomaticRun())
        Move(kCapstanLoadPosition, Param.MaxStepRate, 0, kCommandReports,
             "MOVING TO FIBER LOAD POSITION");
}

bool GoToPosition() {
    double target = Motion.LastGotoTarget;
    const double limit = Motor.TravelLimit;
    if (!AskNumber("Goto faceplate separation (in steps)", "GO TO POSITION", target, -limit, limit))
        return false;
    Motion.LastGotoTarget = int32_t(std::lround(target));
    // Go to may close the faceplates onto each other; a contact ends the move
    // short of its target, and the person is told so.
    Move(Motion.LastGotoTarget, Param.MaxStepRate, 0, kCommandReports | kReportContact,
         "GO TO " + QString::number(Motion.LastGotoTarget));
    return true;
}

bool WaitBeforeBreak() {
    if (Param.WaitBeforeBreak <= 0)
        return true;
    return !Svc().dialogs->WaitWindow("WAIT BEFORE BREAK", Param.WaitBeforeBreak);
}

std::optional<BreakReport> BreakFibersCommand() {
    if (!WaitBeforeBreak())
        return std::nullopt;
    ApTimer::Initialise();
    return RunToBreak();
}

void TellResidualLoad() {
    const std::optional<float> load = loadADC::ReadLoad();
    if (!load || *load <= kResidualLoadLimit)
        return;
    MsgBox("Information: The residual load (" + FormatNumber(*load, "0.00") +
               " N) is not zero.\rYou might need to tare/zero the load",
           Mb::Information, "TARE/ZERO LOAD");
}
