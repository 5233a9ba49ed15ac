#pragma once
// The System Controller drive: the controller steps the motor and watches the
// lines; the program starts each move with one command and polls the
// controller's state and position until the move ends.

#include "hw/ApTimer.h"
#include "hw/Drive.h"
#include "hw/controller/ControllerLoadCell.h"

class ControllerDrive : public Drive {
public:
    void InitMotorIO(bool bendTester, bool skipLimits) override;
    bool Present() const override;
    bool Busy() const override;
    std::optional<uint8_t> ReadInputs() override;
    uint8_t IdleOutputs() const override { return 0; }
    bool HasAuxiliaryOutput() const override { return true; }
    bool WriteOutputs(uint8_t byte) override;
    bool WriteLoaderByte(uint8_t byte) override;

    std::optional<int32_t> ReadPosition() override;
    bool SetPosition(int32_t position) override;
    void SendSwitches() override;
    std::optional<int32_t> KeptPosition() override { return ReadPosition(); }

    bool ReportsUserStops() const override { return true; }
    bool SupportsRateProfile() const override { return true; }
    std::optional<float> RateProbe(double rate) override;
    bool StartMove(const MoveRequest& request, const RateProfile* profile = nullptr) override;
    MoveProgress Advance() override;
    void RequestStop(MoveResult why = MoveResult::StoppedByUser) override;
    void BreakStop() override;
    void Resume() override;
    void FinishMove() override;
    int CollectBreaks() override;
    LoadCellPort* LoadCell() override { return &loadCell_; }

    // The controller is polled this often during a move.
    static constexpr float kPollSeconds = 0.3f;
    // The poll period of a move that asks for `requested` seconds (0: none):
    // the shorter of the two, so a servo acting more often sees every load.
    static float PollSecondsFor(float requested);
    // Fast moves start at half their rate until this far from the start.
    static constexpr double kHalfSpeedFrom = 5000;
    static constexpr int32_t kHalfSpeedSteps = 1000;

private:
    bool WaitForPoll();
    void Poll();
    void PollLoad();
    void GoFullSpeedPast(int32_t position);
    void StopNow();
    MoveProgress Progress();

    struct Move {
        MoveResult result = MoveResult::TargetReached;
        int32_t start = 0;
        bool halfSpeed = false;
        bool stopRequested = false;
        bool readLoad = false;
        // A load drop stopped the move: it ends as a break, whatever the
        // controller reports once it has stopped.
        bool breakStopped = false;
        // The load status of the latest poll, not yet handed on.
        bool loadFresh = false;
        ControllerCodec::LoadStatus load{};
        ApTimerRecord poll;
    };
    Move move_;
    ControllerLoadCell loadCell_;
};
