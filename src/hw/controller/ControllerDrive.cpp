#include "hw/controller/ControllerDrive.h"

#include <algorithm>
#include <cstdlib>

#include "seams/Services.h"
#include "hw/DriveLog.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "hw/controller/RabbitStuff.h"

namespace {

// Window events are let through at least this often while a poll is awaited.
constexpr double kSliceSeconds = 0.05;
// After a stop command the controller is given this long before the next poll.
constexpr float kStopSettleMs = 100;

bool Found() {
    return RabbitGlobals.Found && RabbitGlobals.Port != nullptr;
}

}  // namespace

void ControllerDrive::InitMotorIO(bool bendTester, bool skipLimits) {
    // The step-rate limit and the lines watched are the same set-up as the
    // direct drive's; the controller learns them with its switches.
    ParallelPort::InitMotorIO(bendTester, skipLimits);
    RabbitGlobals.MaxStepRateSwitch = ParPort.MaxStepRateSwitch;
}

bool ControllerDrive::Present() const {
    return Found();
}

bool ControllerDrive::Busy() const {
    return RabbitStuff::CommandInProgress();
}

std::optional<uint8_t> ControllerDrive::ReadInputs() {
    if (!Found())
        return std::nullopt;
    return RabbitStuff::ReadInputPort();
}

bool ControllerDrive::WriteOutputs(uint8_t byte) {
    return Found() && RabbitStuff::WriteOutputPort(byte);
}

bool ControllerDrive::WriteLoaderByte(uint8_t byte) {
    return Found() && RabbitStuff::WriteLoaderPort(byte);
}

std::optional<int32_t> ControllerDrive::ReadPosition() {
    if (!Found())
        return std::nullopt;
    const std::optional<ControllerCodec::Status> status = RabbitStuff::ReadStatus();
    if (!status)
        return std::nullopt;
    return status->position;
}

bool ControllerDrive::SetPosition(int32_t position) {
    if (!Found())
        return false;
    RabbitStuff::SetPosition(position);
    return true;
}

void ControllerDrive::SendSwitches() {
    if (Found())
        RabbitStuff::SendSwitches();
}

std::optional<float> ControllerDrive::RateProbe(double rate) {
    if (!Found())
        return std::nullopt;
    return RabbitStuff::RateProbe(rate);
}

bool ControllerDrive::StartMove(const MoveRequest& request, const RateProfile* profile) {
    move_ = Move{};
    if (!Found()) {
        move_.result = MoveResult::StoppedByUser;
        return false;
    }
    move_.result = MoveResult::Moving;
    move_.start = Motor.MotorPosition;
    move_.readLoad = request.readLoad;
    Motor.MoveStartTicks = ApTimer::Now();
    RabbitStuff::SendSwitches();
    if (profile) {
        RabbitStuff::RateProfileMove(request.target, profile->initialRate, profile->values,
                                     request.stopMask, request.fibersExpected);
    } else {
        // A fast move starts at half its rate and goes to full rate once it
        // is well under way.
        move_.halfSpeed = request.rate >= kHalfSpeedFrom;
        const double rate = move_.halfSpeed ? request.rate / 2 : request.rate;
        RabbitStuff::Move(request.target, rate, request.stopMask, request.fibersExpected);
    }
    ApTimer::Start(move_.poll, PollSecondsFor(request.pollSeconds));
    return true;
}

float ControllerDrive::PollSecondsFor(float requested) {
    return requested > 0 ? std::min(requested, kPollSeconds) : kPollSeconds;
}

MoveProgress ControllerDrive::Advance() {
    if (IsFinal(move_.result))
        return Progress();
    if (move_.stopRequested)
        StopNow();
    else if (!WaitForPoll())
        return Progress();
    if (move_.readLoad)
        PollLoad();
    else
        Poll();
    return Progress();
}

MoveProgress ControllerDrive::Progress() {
    MoveProgress progress{move_.result, Motor.MotorPosition, Motor.BreaksCounted};
    if (move_.loadFresh) {
        progress.loadRead = true;
        progress.load = move_.load;
        move_.loadFresh = false;
    }
    return progress;
}

// Lets window events run until the poll is due (true) or a slice has passed
// (false). A stop request cuts the wait short.
bool ControllerDrive::WaitForPoll() {
    const int64_t sliceEnd = ApTimer::Now() + int64_t(kSliceSeconds * double(ApTimer::Frequency()));
    for (;;) {
        DoEvents();
        if (move_.stopRequested) {
            StopNow();
            return true;
        }
        if (ApTimer::Expired(move_.poll))
            return true;
        if (ApTimer::Now() >= sliceEnd)
            return false;
        Svc().clock->IdleUntil(std::min(move_.poll.deadline + 1, sliceEnd));
    }
}

void ControllerDrive::StopNow() {
    move_.stopRequested = false;
    RabbitStuff::Stop();
    ApTimer::WaitMs(kStopSettleMs);
}

void ControllerDrive::Poll() {
    ApTimer::Restart(move_.poll);
    const std::optional<ControllerCodec::Status> status = RabbitStuff::ReadStatus();
    if (!status) {
        // No port: the program is ending, nothing more to watch. With a port,
        // the controller stopped answering and the exchange was given up: the
        // move failed, and whoever runs it counts that as a failure.
        move_.result = RabbitGlobals.Port ? MoveResult::NoReply : MoveResult::StoppedByUser;
        return;
    }
    Motor.MotorPosition = status->position;
    Motor.BreaksCounted = int16_t(status->breaks);
    GoFullSpeedPast(status->position);
    move_.result = MoveResult(status->state);
}

// A load-cell move reads the load status instead: the state, the position
// and the load sums, which the move loop above turns into the load.
void ControllerDrive::PollLoad() {
    ApTimer::Restart(move_.poll);
    const std::optional<ControllerCodec::LoadStatus> status = RabbitStuff::ReadLoadStatus();
    if (!status) {
        move_.result = RabbitGlobals.Port ? MoveResult::NoReply : MoveResult::StoppedByUser;
        return;
    }
    Motor.MotorPosition = status->position;
    GoFullSpeedPast(status->position);
    move_.load = *status;
    move_.loadFresh = true;
    const MoveResult state = MoveResult(status->state);
    move_.result = move_.breakStopped && IsFinal(state) ? MoveResult::Break : state;
}

void ControllerDrive::GoFullSpeedPast(int32_t position) {
    if (move_.halfSpeed && std::abs(int64_t(position) - move_.start) > kHalfSpeedSteps) {
        move_.halfSpeed = false;
        RabbitStuff::FullSpeed();
    }
}

void ControllerDrive::BreakStop() {
    if (IsFinal(move_.result) || move_.breakStopped || !Found())
        return;
    move_.breakStopped = true;
    RabbitStuff::BreakStop();
}

void ControllerDrive::RequestStop(MoveResult) {
    // The controller decides how the move ended; it reports "stopped by user".
    if (IsFinal(move_.result))
        return;
    move_.stopRequested = true;
    move_.result = MoveResult::Moving;  // a pause is answered; the next poll tells
}

void ControllerDrive::FinishMove() {
    // A move given up because the controller stopped answering may still be
    // stepping: it is told to stop, a command that waits for no reply.
    if (move_.result == MoveResult::NoReply && Found())
        RabbitStuff::Stop();
}

void ControllerDrive::Resume() {
    if (move_.result == MoveResult::Paused)
        move_.result = MoveResult::Moving;
    if (Found())
        RabbitStuff::GoOn();
}

int ControllerDrive::CollectBreaks() {
    if (!Found())
        return 0;
    const int read = RabbitStuff::ReadRecordedBreaks();
    const double ticksPerMs = double(ApTimer::Frequency()) / 1000.0;
    if (Motor.BreakTable.size() < size_t(read) + 1)
        Motor.BreakTable.resize(size_t(read) + 1);
    for (int i = 1; i <= read; ++i) {
        const int64_t offset = int64_t(double(RabbitGlobals.BreakTime[i]) * ticksPerMs);
        Motor.BreakTable[i] = {RabbitGlobals.BreakPosition[i], Motor.MoveStartTicks + offset};
    }
    return read;
}
