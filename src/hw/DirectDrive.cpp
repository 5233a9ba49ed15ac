#include "hw/DirectDrive.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cstdlib>

#include "core/ProgramGlobals.h"
#include "core/Services.h"
#include "hw/ApTimer.h"
#include "hw/DriveLog.h"
#include "hw/MotorState.h"
#include "hw/ParallelPort.h"
#include "hw/PortIo.h"

namespace {

// The screen is refreshed, and window events let through, this often.
constexpr double kRefreshSeconds = 0.05;

}  // namespace

void DirectDrive::InitMotorIO(bool bendTester, bool skipLimits) {
    ParallelPort::InitMotorIO(bendTester, skipLimits);
}

bool DirectDrive::Present() const {
    return ParPort.StatusPort != 0 && Svc().portIo != nullptr;
}

std::optional<uint8_t> DirectDrive::ReadInputs() {
    const std::optional<uint8_t> status = ParallelPort::ReadInputs();
    if (!status)
        return std::nullopt;
    // Bits 3 to 6 read 0 when their line is active; bit 7 is inverted by the port.
    return uint8_t(*status ^ 0x78);
}

uint8_t DirectDrive::IdleOutputs() const {
    return ParPort.IdleByte;
}

bool DirectDrive::WriteOutputs(uint8_t byte) {
    return ParallelPort::WriteControlByte(byte);
}

bool DirectDrive::WriteLoaderByte(uint8_t byte) {
    return ParallelPort::WriteDataByte(byte);
}

std::optional<int32_t> DirectDrive::ReadPosition() {
    // The program counts its own steps: its count is the position.
    return Motor.MotorPosition;
}

bool DirectDrive::SetPosition(int32_t position) {
    Motor.MotorPosition = position;
    return true;
}

bool DirectDrive::StartMove(const MoveRequest& request, const RateProfile*) {
    move_ = Move{};
    move_.result = MoveResult::Moving;
    move_.step = request.target > Motor.MotorPosition ? 1 : -1;
    move_.stepsLeft = std::llabs(int64_t(request.target) - Motor.MotorPosition);
    move_.fibersExpected = request.fibersExpected;
    // The move ends at the last fiber's break: room for every break up to it.
    const size_t room =
        size_t(std::max<int>({kBreakTableSize, request.fibersExpected, Motor.BreaksCounted + 1})) +
        1;
    if (Motor.BreakTable.size() < room)
        Motor.BreakTable.resize(room);
    ParallelPort::PrepareMove(Motor.MotorPosition, request.target, request.rate, request.stopMask);
    ParallelPort::StartStepSchedule(request.rate);
    Motor.MoveStartTicks = ParPort.ScheduleStart;
    ParallelPort::ScheduleNextStep();
    qCDebug(lcDirectDrive, "move from %d to %d at %g steps/s, stop mask 0x%02x, watching 0x%02x",
            Motor.MotorPosition, request.target, request.rate, request.stopMask, ParPort.WatchMask);
    if (move_.stepsLeft == 0)
        move_.result = MoveResult::TargetReached;
    return true;
}

// One pass of the step loop: read the lines once, then step if a step is due.
// Nothing here allocates or touches the screen. The slice ends for the
// screen's turn just after a step, so the refresh uses the time before the
// next one; a slow move (or a wait) ends it when the refresh is due.
MoveProgress DirectDrive::Advance() {
    const int64_t refreshTicks = int64_t(kRefreshSeconds * double(ApTimer::Frequency()));
    const int64_t refreshAt = ApTimer::Now() + refreshTicks;
    while (move_.result == MoveResult::Moving) {
        if (Prog.Connected)
            WatchInputs();
        if (move_.result != MoveResult::Moving)
            break;
        const int64_t now = ApTimer::Now();
        if (now >= ParPort.StepDue) {
            StepOnce();
            if (now >= refreshAt)
                break;
        } else if (now >= refreshAt && ParPort.StepDue - now > refreshTicks / 2) {
            break;
        } else {
            const int64_t wake =
                now >= refreshAt ? ParPort.StepDue : std::min(ParPort.StepDue, refreshAt);
            Svc().clock->IdleUntil(wake);
        }
    }
    return Progress();
}

void DirectDrive::WatchInputs() {
    const std::optional<uint8_t> reading = ParallelPort::ReadInputs();
    if (!reading) {
        // A port that cannot be read cannot show a limit or the contact:
        // stepping on blind is not safe.
        qCWarning(lcDirectDrive, "the printer port could not be read; the move stops");
        move_.result = MoveResult::NotSafe;
        return;
    }
    const MoveResult seen = ParallelPort::ClassifyInputs(*reading);
    if (seen == ParallelPort::ResultNone)
        return;
    if (seen == MoveResult::Break) {
        CountBreak();
        return;
    }
    qCDebug(lcDirectDrive, "stopped with result %d at %d (inputs 0x%02x)", int(seen),
            Motor.MotorPosition, *reading);
    move_.result = seen;
}

void DirectDrive::CountBreak() {
    ++Motor.BreaksCounted;
    const size_t entry = size_t(Motor.BreaksCounted);
    if (Motor.BreaksCounted >= 1 && entry < Motor.BreakTable.size())
        Motor.BreakTable[entry] = {Motor.MotorPosition, ApTimer::Now()};
    qCDebug(lcDirectDrive, "break %d at %d", Motor.BreaksCounted, Motor.MotorPosition);
    // More fibers are still in the apparatus: the move goes on.
    if (Motor.BreaksCounted >= move_.fibersExpected)
        move_.result = MoveResult::Break;
}

void DirectDrive::StepOnce() {
    ParallelPort::EmitStep();
    Motor.MotorPosition += move_.step;
    qCDebug(lcDirectSteps, "step to %d", Motor.MotorPosition);
    if (--move_.stepsLeft <= 0)
        move_.result = MoveResult::TargetReached;
    else
        ParallelPort::ScheduleNextStep();
}

MoveProgress DirectDrive::Progress() const {
    return {move_.result, Motor.MotorPosition, Motor.BreaksCounted};
}

void DirectDrive::RequestStop(MoveResult why) {
    if (move_.result == MoveResult::Moving)
        move_.result = why;
}

void DirectDrive::FinishMove() {
    ParallelPort::WriteIdle();
}

int DirectDrive::CollectBreaks() {
    return std::min<int>(Motor.BreaksCounted, int(Motor.BreakTable.size()) - 1);
}
