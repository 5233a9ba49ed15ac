#pragma once
// The one drive every caller moves the motor through, reads the apparatus's
// lines with and keeps the position by. Two back-ends sit beneath it, chosen
// once when the program connects to the apparatus: the direct drive, which
// steps the motor itself through the printer port, and the System
// Controller, which steps it and reports while the program polls. Callers
// above never ask which one they have.
//
// A move runs in slices: StartMove, then Advance until the result is final,
// with the screen refreshed and window events let through between slices
// (at most 20 times a second), then FinishMove.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "seams/ControllerCodec.h"
#include "seams/MoveResult.h"

class LoadCellPort;

// Stop-mask bits of a move request (sent unchanged to the System Controller).
inline constexpr uint8_t kStopOnBreak = 0x04;
inline constexpr uint8_t kStopWatchDisable = 0x10;

struct MoveRequest {
    int32_t target = 0;
    double rate = 0;  // steps/s; 0 holds the position and only watches the lines
    uint8_t stopMask = 0;
    // The move goes on through breaks until this many have been counted.
    int16_t fibersExpected = 0;
    // A load-cell move: each poll reads the load status ("L") instead of the
    // plain status, at most `pollSeconds` apart (0: the drive's own period;
    // a longer one than the drive's is not taken).
    bool readLoad = false;
    float pollSeconds = 0;
};

// A constant stress- or strain-rate move. The System Controller follows its
// initial rate and the values A to F; a drive that times every step itself
// follows `stepRates` instead, worked out in full before the move starts:
// the motor stays 1 / stepRates[k] seconds at the k-th position of the move,
// the start being position 0.
struct RateProfile {
    double initialRate = 0;
    std::array<double, 6> values{};
    std::vector<double> stepRates;
};

// Where a move is, for the loop that shows it.
struct MoveProgress {
    MoveResult result = MoveResult::Moving;
    int32_t position = 0;
    int16_t breaksCounted = 0;
    // A load-cell move's slice that polled: the load status it read.
    bool loadRead = false;
    ControllerCodec::LoadStatus load{};
};

class Drive {
public:
    virtual ~Drive() = default;

    // ---- Set-up and the lines ----

    // Prepares the outputs, the step-rate limit and the lines watched (start-up,
    // and again when the hardware window opens). Limits are watched unless
    // `skipLimits` is set in a program type that is not a bend tester.
    virtual void InitMotorIO(bool bendTester, bool skipLimits) = 0;
    // True when there is something to talk to: a printer port chosen, or the
    // System Controller found.
    virtual bool Present() const = 0;
    // An exchange is under way; a timer's poll leaves the drive alone.
    virtual bool Busy() const = 0;
    // The input lines, active high (bits as the hardware window shows them);
    // empty when they cannot be read.
    virtual std::optional<uint8_t> ReadInputs() = 0;
    // The output byte between moves.
    virtual uint8_t IdleOutputs() const = 0;
    // Output bit 4 exists (the System Controller's); the printer port has none.
    virtual bool HasAuxiliaryOutput() const = 0;
    // Writes the output lines; false when nothing could be written.
    virtual bool WriteOutputs(uint8_t byte) = 0;
    // The automatic fiber loader's coil byte; false when it could not be sent.
    virtual bool WriteLoaderByte(uint8_t byte) = 0;

    // ---- Position ----

    // The position the drive counts (the controller's, or the program's own
    // for the direct drive); empty when it cannot be read.
    virtual std::optional<int32_t> ReadPosition() = 0;
    // Makes the drive count from `position`; false when it could not be told.
    virtual bool SetPosition(int32_t position) = 0;
    // Tells the drive the program's switches (Noisy, ReverseSense, the
    // step-rate flag, the bend tester's lines) where it keeps its own.
    virtual void SendSwitches() = 0;
    // A position kept from an earlier run of the program; none for a drive
    // that keeps nothing.
    virtual std::optional<int32_t> KeptPosition() = 0;

    // ---- Moves ----

    // The System Controller's rate-profile move (the rate probe and A to F).
    virtual bool SupportsRateProfile() const = 0;
    // A stop the user asked for comes back from the drive as its own report
    // ("stopped by user"), so it is no surprise to report.
    virtual bool ReportsUserStops() const = 0;
    // The controller's answer to the rate probe; empty when there is none.
    virtual std::optional<float> RateProbe(double rate) = 0;
    // Starts a move from the program's position (`Motor.MotorPosition`), at a
    // constant rate or with `profile`: its values where the rate profile is
    // supported, else its step rates when there are. False when it could not
    // be started.
    virtual bool StartMove(const MoveRequest& request, const RateProfile* profile = nullptr) = 0;
    // Runs the move until the next screen refresh is due or the move ends.
    // Keeps `Motor.MotorPosition` and the break counters current.
    virtual MoveProgress Advance() = 0;
    // The user asked to stop (or, without the apparatus wired, a key stood in
    // for a line: `why` is then that line's result).
    virtual void RequestStop(MoveResult why = MoveResult::StoppedByUser) = 0;
    // The load dropped as a fiber's does when it breaks: the motor stops
    // and the move ends as a break once the drive has stopped. A drive
    // without a load cell has nothing to stop on.
    virtual void BreakStop() {}
    // Goes on after a pause at the apparatus.
    virtual void Resume() = 0;
    // After the move: outputs idle.
    virtual void FinishMove() = 0;
    // Fills the break table with the breaks of the last move that the drive
    // recorded itself; returns how many entries the table holds.
    virtual int CollectBreaks() = 0;
    // A contradiction in the program's own switches that the last StartMove
    // met (the move goes on regardless); empty when there was none.
    virtual QString SettingsFault() const { return QString(); }

    // ---- What else the drive carries ----

    // The load cell behind the drive; none for a drive without one.
    virtual LoadCellPort* LoadCell() { return nullptr; }
};

// The drive chosen at connection; until then, the one the program type uses.
Drive& TheDrive();
// Chooses the back-end for the program type (start-up's connection).
void ConnectDrive();
// The program's position becomes what the drive counts, where it can be read.
void TakePositionFromDrive();
