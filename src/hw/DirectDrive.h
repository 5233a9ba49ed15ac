#pragma once
// The direct drive: the program steps the motor itself through the printer
// port and watches the port's input lines between steps.

#include "hw/Drive.h"

class DirectDrive : public Drive {
public:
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

private:
    void WatchInputs();
    void CountBreak();
    void StepOnce();
    MoveProgress Progress() const;

    // The move under way; plain values, so the step loop never allocates.
    struct Move {
        MoveResult result = MoveResult::TargetReached;
        int32_t step = 0;
        int64_t stepsLeft = 0;
        int16_t fibersExpected = 0;
    };
    Move move_;
};
