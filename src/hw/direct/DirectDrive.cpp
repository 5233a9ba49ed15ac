#include "hw/direct/DirectDrive.h"

#include <QLoggingCategory>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <span>

#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/DriveLog.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "seams/PortIo.h"

namespace {

// The screen is refreshed, and window events let through, this often.
constexpr double kRefreshSeconds = 0.05;
// A read of the lines on a real port is an I/O call of a microsecond or two;
// this close to a due step the loop only waits for it.
constexpr double kWatchGuardSeconds = 5e-6;
// The step thread reads the lines at least this often while it sleeps: a
// break pulse lasts about a millisecond.
constexpr double kWatchEverySeconds = 200e-6;
// It wakes this long before a due step and spins the rest of the way: more
// than a sleeping thread's usual lateness in waking.
constexpr double kSpinLeadSeconds = 60e-6;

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

DirectDrive::~DirectDrive() {
    if (Threaded()) {
        stopRequest_.store(MoveResult::StoppedByUser);
        JoinWorker();
    }
}

bool DirectDrive::StartMove(const MoveRequest& request, const RateProfile* profile) {
    JoinWorker();
    move_ = Move{};
    move_.result = MoveResult::Moving;
    move_.step = request.target > Motor.MotorPosition ? 1 : -1;
    move_.stepsLeft = std::llabs(int64_t(request.target) - Motor.MotorPosition);
    move_.fibersExpected = request.fibersExpected;
    const double frequency = double(ApTimer::Frequency());
    move_.watchGuardTicks = int64_t(kWatchGuardSeconds * frequency);
    move_.watchEveryTicks = int64_t(kWatchEverySeconds * frequency);
    move_.spinLeadTicks = int64_t(kSpinLeadSeconds * frequency);
    move_.nanosecondsPerTick = frequency > 0 ? 1e9 / frequency : 0;
    position_.store(Motor.MotorPosition);
    breaks_.store(Motor.BreaksCounted);
    stopRequest_.store(MoveResult::Moving);
    // The move ends at the last fiber's break: room for every break up to it.
    const size_t room =
        size_t(std::max<int>({kBreakTableSize, request.fibersExpected, Motor.BreaksCounted + 1})) +
        1;
    if (Motor.BreakTable.size() < room)
        Motor.BreakTable.resize(room);
    move_.setup = ParallelPort::PrepareMove(Motor.MotorPosition, request.target, request.rate,
                                            request.stopMask);
    std::span<const double> stepRates;
    if (profile != nullptr)
        stepRates = profile->stepRates;
    ParallelPort::StartStepSchedule(request.rate, stepRates);
    Motor.MoveStartTicks = ParPort.ScheduleStart;
    ParallelPort::ScheduleNextStep();
    qCDebug(lcDirectDrive, "move from %d to %d at %g steps/s, stop mask 0x%02x, watching 0x%02x",
            Motor.MotorPosition, request.target, request.rate, request.stopMask, ParPort.WatchMask);
    if (move_.stepsLeft == 0) {
        move_.result = MoveResult::TargetReached;
        return true;
    }
    if (Svc().clock->RunsOnItsOwn()) {
        done_ = false;
        started_ = false;
        placement_.KeepCallerOff();
        worker_ = std::thread([this] { RunToEnd(); });
        std::unique_lock<std::mutex> lock(doneMutex_);
        doneSignal_.wait(lock, [this] { return started_; });
    }
    return true;
}

MoveProgress DirectDrive::Advance() {
    if (Threaded())
        return AwaitRefresh();
    RunSlice();
    return Progress();
}

// One pass of the step loop: one read of the lines, or one step. The lines
// are read first thing after a step, where the most time is left before the
// next one, and again while the next step is not about to fall due; a step
// on time is never held up by a read. A step that falls due long after the
// last read (the loop was idle, or held up) reads the lines first: a break
// in that time happened before the step, and is recorded where it happened.
// Nothing here allocates or touches the screen.
void DirectDrive::Pass() {
    TakeStopRequest();
    if (move_.result != MoveResult::Moving)
        return;
    if (Prog.Connected && !move_.watchedSinceStep) {
        move_.watchedSinceStep = true;
        WatchInputs();
        return;
    }
    const int64_t now = ApTimer::Now();
    if (now >= ParPort.StepDue) {
        if (Prog.Connected && now - move_.watchedAt > move_.watchGuardTicks) {
            WatchInputs();
            if (move_.result != MoveResult::Moving)
                return;
        }
        StepOnce();
        move_.watchedSinceStep = false;
    } else if (Prog.Connected && ParPort.StepDue - now > move_.watchGuardTicks) {
        WatchInputs();
    }
}

void DirectDrive::TakeStopRequest() {
    const MoveResult stop = stopRequest_.load(std::memory_order_relaxed);
    if (stop != MoveResult::Moving && move_.result == MoveResult::Moving)
        move_.result = stop;
}

// The loop on the caller's thread (virtual clock): runs until the screen's
// refresh is due. The slice ends just after a step, so the refresh uses the
// time before the next one; a slow move (or a wait) ends it when the
// refresh is due.
void DirectDrive::RunSlice() {
    const int64_t refreshTicks = int64_t(kRefreshSeconds * double(ApTimer::Frequency()));
    const int64_t refreshAt = ApTimer::Now() + refreshTicks;
    while (move_.result == MoveResult::Moving) {
        const int32_t before = position_.load(std::memory_order_relaxed);
        Pass();
        if (move_.result != MoveResult::Moving)
            break;
        const int64_t now = ApTimer::Now();
        const bool stepped = position_.load(std::memory_order_relaxed) != before;
        if (now >= refreshAt && (stepped || ParPort.StepDue - now > refreshTicks / 2))
            break;
        if (!stepped && (move_.watchedSinceStep || !Prog.Connected) && now < ParPort.StepDue)
            Svc().clock->IdleUntil(now >= refreshAt ? ParPort.StepDue
                                                    : std::min(ParPort.StepDue, refreshAt));
    }
}

// The loop on its own thread: runs the whole move.
void DirectDrive::RunToEnd() {
    // The schedule starts again once the thread is in place, so that its
    // first steps are not late by the time it took to get there.
    placement_.TakeOnStepThread();
    ParallelPort::RestartStepSchedule();
    Motor.MoveStartTicks = ParPort.ScheduleStart;
    ParallelPort::ScheduleNextStep();
    {
        const std::lock_guard<std::mutex> lock(doneMutex_);
        started_ = true;
    }
    doneSignal_.notify_all();
    while (move_.result == MoveResult::Moving) {
        Pass();
        SleepUntilNearlyDue();
    }
    {
        const std::lock_guard<std::mutex> lock(doneMutex_);
        done_ = true;
    }
    doneSignal_.notify_all();
}

// Once the lines have been read after a step, the thread sleeps towards the
// next one, waking to read them again, until the last moments before it is
// due; those it spins through, reading the lines until the step is close.
void DirectDrive::SleepUntilNearlyDue() {
    if (move_.result != MoveResult::Moving || (Prog.Connected && !move_.watchedSinceStep))
        return;
    const int64_t untilSpin = ParPort.StepDue - move_.spinLeadTicks - ApTimer::Now();
    if (untilSpin <= 0)
        return;
    const int64_t ticks = std::min(untilSpin, move_.watchEveryTicks);
    std::this_thread::sleep_for(
        std::chrono::nanoseconds(int64_t(double(ticks) * move_.nanosecondsPerTick)));
}

// The window's thread waits for its next refresh, or the end of the move.
MoveProgress DirectDrive::AwaitRefresh() {
    const auto refreshAt =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(kRefreshSeconds);
    bool done = false;
    {
        std::unique_lock<std::mutex> lock(doneMutex_);
        done = doneSignal_.wait_until(lock, refreshAt, [this] { return done_; });
    }
    if (done)
        JoinWorker();
    return Progress();
}

void DirectDrive::JoinWorker() {
    if (!worker_.joinable())
        return;
    worker_.join();
    placement_.RestoreCaller();
}

void DirectDrive::WatchInputs() {
    const std::optional<uint8_t> reading = ParallelPort::ReadInputs();
    move_.watchedAt = ApTimer::Now();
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
            position_.load(std::memory_order_relaxed), *reading);
    move_.result = seen;
}

void DirectDrive::CountBreak() {
    const int16_t count = int16_t(breaks_.load(std::memory_order_relaxed) + 1);
    const int32_t position = position_.load(std::memory_order_relaxed);
    const size_t entry = size_t(count);
    if (count >= 1 && entry < Motor.BreakTable.size())
        Motor.BreakTable[entry] = {position, ApTimer::Now()};
    breaks_.store(count, std::memory_order_relaxed);
    qCDebug(lcDirectDrive, "break %d at %d", count, position);
    // More fibers are still in the apparatus: the move goes on.
    if (count >= move_.fibersExpected)
        move_.result = MoveResult::Break;
}

void DirectDrive::StepOnce() {
    ParallelPort::EmitStep();
    const int32_t position = position_.load(std::memory_order_relaxed) + move_.step;
    position_.store(position, std::memory_order_relaxed);
    qCDebug(lcDirectSteps, "step to %d", position);
    if (--move_.stepsLeft <= 0)
        move_.result = MoveResult::TargetReached;
    else
        ParallelPort::ScheduleNextStep();
}

// Where the move is, taken over into the program's position and counters.
// While the loop runs on its own thread, its result is read only once it
// has finished.
MoveProgress DirectDrive::Progress() const {
    Motor.MotorPosition = position_.load(std::memory_order_relaxed);
    Motor.BreaksCounted = breaks_.load(std::memory_order_relaxed);
    const MoveResult result = Threaded() ? MoveResult::Moving : move_.result;
    return {result, Motor.MotorPosition, Motor.BreaksCounted};
}

void DirectDrive::RequestStop(MoveResult why) {
    MoveResult expected = MoveResult::Moving;
    stopRequest_.compare_exchange_strong(expected, why);
    if (!Threaded())
        TakeStopRequest();
}

void DirectDrive::FinishMove() {
    if (Threaded()) {
        RequestStop();
        JoinWorker();
        Progress();
    }
    ParallelPort::WriteIdle();
}

int DirectDrive::CollectBreaks() {
    return std::min<int>(Motor.BreaksCounted, int(Motor.BreakTable.size()) - 1);
}
