#pragma once
// The direct drive: the program steps the motor itself through the printer
// port and watches the port's input lines between steps.
//
// On a clock that runs by itself the step loop has a thread of its own for
// the whole move, so that neither the screen nor window events ever make a
// step late; the window's thread only looks in at each refresh. The step
// thread sleeps between its readings of the lines and spins only the last
// moments before a step, so that it holds its schedule on a busy machine. The stop
// request, the position and the break count cross between the two as
// atomics. On the virtual clock the loop runs in slices on the caller's
// thread, so that tests stay exact and repeatable.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "hw/Drive.h"
#include "hw/direct/ParallelPort.h"
#include "hw/direct/StepThreadPlacement.h"

class DirectDrive : public Drive {
public:
    ~DirectDrive() override;

    void InitMotorIO(bool bendTester, bool skipLimits) override;
    bool Present() const override;
    bool Busy() const override { return false; }
    std::optional<uint8_t> ReadInputs() override;
    uint8_t IdleOutputs() const override;
    bool HasAuxiliaryOutput() const override { return false; }
    bool WriteOutputs(uint8_t byte) override;
    bool WriteLoaderByte(uint8_t byte) override;

    std::optional<int32_t> ReadPosition() override;
    bool SetPosition(int32_t position) override;
    void SendSwitches() override {}  // read from the parameters at each move
    std::optional<int32_t> KeptPosition() override { return std::nullopt; }

    bool ReportsUserStops() const override { return false; }
    bool SupportsRateProfile() const override { return false; }
    std::optional<float> RateProbe(double) override { return std::nullopt; }
    bool StartMove(const MoveRequest& request, const RateProfile* profile = nullptr) override;
    MoveProgress Advance() override;
    void RequestStop(MoveResult why = MoveResult::StoppedByUser) override;
    void Resume() override {}
    void FinishMove() override;
    int CollectBreaks() override;
    QString SettingsFault() const override { return ParallelPort::PortSetupText(move_.setup); }

    // The step loop runs on a thread of its own during a move.
    bool Threaded() const { return worker_.joinable(); }

private:
    void Pass();
    void TakeStopRequest();
    void WatchInputs();
    void CountBreak();
    void StepOnce();
    void RunSlice();
    void RunToEnd();
    void SleepUntilNearlyDue();
    MoveProgress AwaitRefresh();
    void JoinWorker();
    MoveProgress Progress() const;

    // The move under way; plain values, so the step loop never allocates.
    // The loop alone writes them while it runs.
    struct Move {
        MoveResult result = MoveResult::TargetReached;
        int32_t step = 0;
        int64_t stepsLeft = 0;
        int16_t fibersExpected = 0;
        // The lines have been read since the last step, last at this reading
        // of the timer.
        bool watchedSinceStep = false;
        int64_t watchedAt = 0;
        // Reading the lines costs an I/O call: not this close to a due step.
        int64_t watchGuardTicks = 0;
        // The step thread sleeps no longer than this between two readings of
        // the lines, and not at all this close to a due step.
        int64_t watchEveryTicks = 0;
        int64_t spinLeadTicks = 0;
        double nanosecondsPerTick = 0;
        ParallelPort::PortSetup setup = ParallelPort::PortSetup::Ready;
    };
    Move move_;

    // What the window's thread may read while the loop runs.
    std::atomic<int32_t> position_{0};
    std::atomic<int16_t> breaks_{0};
    std::atomic<MoveResult> stopRequest_{MoveResult::Moving};

    std::thread worker_;
    StepThreadPlacement placement_;
    std::mutex doneMutex_;
    std::condition_variable doneSignal_;
    // Under doneMutex_: the step thread has started its schedule, and ended.
    bool started_ = false;
    bool done_ = false;
};
