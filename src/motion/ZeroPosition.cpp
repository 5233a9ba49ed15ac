/*
 * Finds and sets the motor's zero position for the zero window. A contact run closes the
 * faceplates at full rate; on the first touch it backs off and approaches again, more slowly each
 * time, until the contact line stays active. GetGoodZero repeats three such runs per round until
 * two positions agree within one step of the third. Testers with a load cell instead drive into
 * the closed hard limit and count from it. SetMotorPosition keeps the program's and the drive's
 * positions equal, and Motor.ZeroValid records that they were set.
 */
#include "motion/ZeroPosition.h"

#include <cmath>
#include <cstdlib>

#include "seams/Dialogs.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/Drive.h"
#include "hw/Motor.h"
#include "motion/Motion.h"
#include "params/Parameters.h"
#include "params/Utilities.h"

namespace {

constexpr int32_t kFarClosed = -200000;
constexpr int32_t kGoodZeroTarget = -10000;
constexpr int32_t kBackOffSteps = 100;
constexpr int32_t kClosedLimitPosition = -500;
constexpr uint8_t kContactStopMask = kStopWatchDisable;
// Bit of the input lines that shows the faceplates touching.
constexpr uint8_t kContactLine = 0x80;
constexpr const char* kContactTitle = "RUN TO FACEPLATE CONTACT";

bool ContactLineActive() {
    // A failed read of the inputs counts as no contact.
    const std::optional<uint8_t> inputs = TheDrive().ReadInputs();
    return inputs && (*inputs & kContactLine);
}

// After the first touch: back off, then approach ever more slowly until the
// contact stays made once the motor has settled.
MoveResult ApproachSlowly(int32_t target) {
    // The slow approach starts at a tenth of MaxStepRate and drops by a factor of four after each
    // touch that does not hold. At MaxStepRate 2000 it runs at 200, then 50, then 12.5 steps/s.
    // The 100-step back-off first lifts the plates off the contact.
    double rate = Param.MaxStepRate / 10.0;
    Move(Motor.MotorPosition + kBackOffSteps, Param.MaxStepRate / 2.0, kMoveAwayMask, kMoveAwayMask,
         kContactTitle);
    for (;;) {
        const MoveResult result =
            Move(target, rate, kContactStopMask, kContactReports, kContactTitle);
        if (result != MoveResult::Contact)
            return result;
        // The 0.2 s pause lets the motor settle before the contact line is read.
        ApTimer::Wait(0.2f);
        rate /= 4;
        if (ContactLineActive())
            return result;
    }
}

bool MoveAway(int32_t away) {
    const MoveResult result =
        Move(away, Param.MaxStepRate / 2.0, kMoveAwayMask, kMoveAwayMask, "Moving away");
    ApTimer::Wait(0.2f);
    return result == MoveResult::TargetReached;
}

// Three contact runs; false when one of them found no contact.
bool ThreeContacts(int32_t (&positions)[3], ContactReadout* readout) {
    // Each run aims at kGoodZeroTarget. The first run that ends without contact stops the rest,
    // leaving their positions at 0.
    for (int32_t& position : positions) {
        if (RunToFaceplateContact(kGoodZeroTarget) != MoveResult::Contact)
            return false;
        position = Motor.MotorPosition;
        if (readout)
            readout->Add(position);
        ApTimer::Wait(0.2f);
    }
    return true;
}

}  // namespace

MoveResult RunToFaceplateContact(int32_t target) {
    MoveResult result =
        Move(target, Param.MaxStepRate, kContactStopMask, kContactReports, kContactTitle);
    if (result == MoveResult::Contact)
        result = ApproachSlowly(target);
    // Reaching the target means the plates closed the whole way without touching. Other endings,
    // such as a stop, are returned without this message.
    if (result == MoveResult::TargetReached)
        MsgBox("Faceplate contact not found", Mb::Exclamation, "CONTACT NOT FOUND");
    return result;
}

void SetMotorPosition(int32_t position) {
    Motor.MotorPosition = position;
    TheDrive().SetPosition(position);
}

bool MoveToClosedLimitAndZero() {
    for (;;) {
        // Each attempt counts from 0, so the move to kFarClosed is 200,000 steps from wherever the
        // motor stands.
        SetMotorPosition(0);
        const MoveResult result = Move(kFarClosed, Param.MaxStepRate, 0, 0, "MOVE TO CLOSED LIMIT");
        if (result == MoveResult::HardLimit) {
            // The limit is called -500, so the move to 0 backs off 500 steps and ends on the new
            // zero.
            SetMotorPosition(kClosedLimitPosition);
            Move(0, Param.MaxStepRate, 0, kMoveAwayMask, "MOVE TO ZERO POSITION");
            return true;
        }
        if (MsgBox("Try again?", Mb::YesNo, "CLOSED LIMIT NOT FOUND") != Mb::Yes) {
            MsgBox("Did not find closed limit", Mb::Critical, "ZERO POSITION NOT VALID");
            return false;
        }
    }
}

int32_t AgreedContact(int32_t p1, int32_t p2, int32_t p3) {
    int32_t good = kNoGoodZero;
    // Two equal positions give the candidate, and every pair must then lie within 1 step. So 100,
    // 100, 101 gives 100; 100, 100, 102 fails because 100 and 102 are 2 apart; and 100, 101, 102
    // has no equal pair.
    if (p1 == p2)
        good = p1;
    if (p2 == p3)
        good = p2;
    if (p3 == p1)
        good = p3;
    const auto apart = [](int32_t a, int32_t b) { return std::llabs(int64_t(a) - b) > 1; };
    if (apart(p1, p2) || apart(p2, p3) || apart(p3, p1))
        good = kNoGoodZero;
    return good;
}

std::optional<int32_t> GetGoodZero(int32_t away, ContactReadout* readout) {
    for (int round = 1; round <= kGoodZeroRounds; ++round) {
        if (readout)
            readout->Clear();
        int32_t p[3] = {};
        // A stop, a limit or a missing contact ends the measurement: running
        // into the same again would only keep the user waiting.
        if (!ThreeContacts(p, readout) || !MoveAway(away))
            return std::nullopt;
        const int32_t good = AgreedContact(p[0], p[1], p[2]);
        if (good != kNoGoodZero)
            return good;
        // A beep and a one-second pause come before the next round.
        Svc().sound->Beep();
        ApTimer::Wait(1.0f);
    }
    MsgBox("The contact positions did not agree within 1 step in " +
               QString::number(kGoodZeroRounds) + " attempts",
           Mb::Exclamation, "CONTACT NOT REPEATABLE");
    return std::nullopt;
}

bool RunToZero() {
    bool found = false;
    // The load-cell path must also end at position 0 after backing off the limit.
    if (Prog.LoadCellType)
        found = MoveToClosedLimitAndZero() && Motor.MotorPosition == 0;
    else
        found = RunToFaceplateContact(kFarClosed) == MoveResult::Contact;
    if (!found)
        return false;
    // The position reached becomes zero in both the program and the drive.
    SetMotorPosition(0);
    MsgBox("Zero stepper motor drive", Mb::Exclamation, "ZERO POSITION INDICATOR");
    Motor.ZeroValid = true;
    return true;
}

bool SetPositionByUser() {
    double position = Motor.MotorPosition;
    // The entry is limited to ±200,000 steps and rounded to the nearest step.
    if (!AskNumber("What is the current position in steps?", "SET POSITION", position, kFarClosed,
                   -kFarClosed))
        return false;
    SetMotorPosition(int32_t(std::lround(position)));
    Motor.ZeroValid = true;
    return true;
}

void CheckZero() {
    // Only runs to contact; the position is not reset and Motor.ZeroValid stays as it was.
    RunToFaceplateContact(kFarClosed);
}

bool AskGrooveDepth() {
    double depth = Param.GrooveDepth;
    const bool entered = AskNumber(
        "Enter the groove depth in µm. This is the combined depths of both the grooves in the "
        "faceplates or the faceplate separation if an abitrary zero position is used",
        "GROOVE DEPTH", depth, 0, 100000);
    // A cancelled entry leaves GrooveDepth unchanged.
    if (entered)
        Param.GrooveDepth = depth;
    return entered;
}

ZeroWindowExit AskToLeaveZeroWindow() {
    if (Motor.ZeroValid)
        return ZeroWindowExit::Leave;
    const int answer = MsgBox(
        "The motor position MUST be synchronized with the program. \r\n"
        "Do you want to try again (Retry) or quit the program (Cancel)?",
        Mb::RetryCancel | Mb::Critical, "POSITIONS NOT YET SYNCHRONIZED");
    return answer == Mb::Cancel ? ZeroWindowExit::QuitProgram : ZeroWindowExit::TryAgain;
}

QString RunToZeroCaption() {
    return Prog.LoadCellType ? "&Run to close limit" : "&Run to zero";
}

QString RunToZeroDescription() {
    if (Prog.LoadCellType)
        return QString("Run capstan until the closed hard limit is detected, back off 500 ") +
               QChar(0xB5) + "m, set that position to zero";
    return "Run faceplates together until contact is detected, set that position to zero";
}
