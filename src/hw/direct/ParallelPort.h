#pragma once
// The direct drive's printer port: which port is in use, the bytes written to
// its control register for each motor step, the input lines watched during a
// move and what a reading of them means, and the timing of the steps.
//
// Control register (written): bit 0 high-current select, bit 1 step pulse,
// bit 2 always 0, bit 3 direction. Status register (read): bit 3 Disable,
// bit 4 Close limit, bit 5 Open limit, bit 6 Break, bit 7 Contact; each is
// active when its connector line is low, which reads 0 for bits 3-6 and 1 for
// bit 7 (the port inverts that one).
//
// The per-step calls (StepIsDue, ReadInputs, ClassifyInputs, EmitStep)
// neither allocate nor touch the screen.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "hw/Drive.h"

struct ParallelPortGlobals {
    // The port driver has been opened, and the handle it gave.
    bool HW32Open = false;
    int32_t HW32Handle = 0;

    // The printer ports the driver reports; LPTBase is indexed by port
    // number 1 to 10, 0 = no such port.
    int16_t NumLPTPorts = 0;
    std::array<uint32_t, 11> LPTBase{};
    // The registers of the chosen port (LPTnum); 0 while none is chosen.
    uint32_t BasePort = 0;
    uint16_t StatusPort = 0;
    uint16_t ControlPort = 0;

    // The lines in use, set by InitMotorIO, also split one entry per bit
    // (the bit's value when the line is in the mask, else 0).
    uint8_t OutputMask = 0;
    uint8_t InputMask = 0;
    std::array<uint8_t, 8> OutputBits{};
    std::array<uint8_t, 8> InputBits{};

    uint8_t IdleByte = 0;   // the control register between steps
    uint8_t StepByteA = 0;  // written second: pulse line back down
    uint8_t StepByteB = 0;  // written first: pulse line up
    uint8_t SpeakerValue = 0;

    // Sent to the System Controller as its third switch ("S" command).
    bool MaxStepRateSwitch = false;
    bool BendTester = true;  // contact and break lines are watched
    bool WatchLimits = true;

    // The move being made.
    bool Forward = false;      // target above the position: opening
    uint8_t WatchMask = 0;     // the status bits watched
    uint8_t WatchPattern = 0;  // what they read while nothing happens
    bool BreakEdge = false;    // the break line is active (seen low)

    // Step schedule of the move: step i is due at ScheduleStart + i × TicksPerStep,
    // or, when the rate changes from step to step, at ScheduleStart + StepOffsets[i].
    int64_t ScheduleStart = 0;
    double TicksPerStep = 0;  // 0: the move only watches, no step is due
    std::vector<int64_t> StepOffsets;
    int64_t MinStepInterval = 0;
    int64_t StepIndex = 0;
    int64_t StepDue = 0;
};
extern ParallelPortGlobals ParPort;

namespace ParallelPort {

// What a reading of the inputs means for the move: nothing (the move goes
// on), or the move result it ends with.
inline constexpr MoveResult ResultNone = MoveResult::TargetReached;
inline constexpr MoveResult ResultContact = MoveResult::Contact;
inline constexpr MoveResult ResultBreak = MoveResult::Break;
inline constexpr MoveResult ResultHardLimit = MoveResult::HardLimit;
inline constexpr MoveResult ResultNotSafe = MoveResult::NotSafe;

// Status register lines.
inline constexpr uint8_t LineHalt = 0x02;
inline constexpr uint8_t LineDisable = 0x08;
inline constexpr uint8_t LineClose = 0x10;
inline constexpr uint8_t LineOpen = 0x20;
inline constexpr uint8_t LineBreak = 0x40;
inline constexpr uint8_t LineContact = 0x80;
// Control register lines.
inline constexpr uint8_t LineHighCurrent = 0x01;
inline constexpr uint8_t LineStep = 0x02;
inline constexpr uint8_t LineDirection = 0x08;

// Stop-mask bits of a move request.
inline constexpr uint8_t StopOnBreak = kStopOnBreak;
inline constexpr uint8_t StopWatchDisable = kStopWatchDisable;

// Opens the driver as "HW32Device1", then "HW32Device0"; when it is active,
// records it as open (HW32Open, HW32Handle) with hard access on and returns
// true. False: no port can be reached (the handle is then 0 unless the
// driver gave one).
bool OpenPortDriver();
// Closes the driver if it is open.
void ClosePortDriver();

// Asks the driver for its printer ports and fills NumLPTPorts and LPTBase
// (ports above 10 are ignored).
void DiscoverPrinterPorts();
// Registers of port LPTnum; nothing changes while LPTnum is 0.
void SetPortAddresses();
// Makes port `number` (0: none) LPTnum and sets its registers.
void UsePort(int number);

// Prepares the outputs at start-up and from the hardware window. Limits are
// watched unless `skipLimits` is set in a program type that is not a bend
// tester.
void InitMotorIO(bool bendTester, bool skipLimits = false);

// Whether the program's switches let the printer port drive a move.
enum class PortSetup {
    Ready,
    // "Connected" false with "Rabbit" true cannot work; the move goes on
    // with nothing written.
    ConnectedRabbitConflict,
};
// What the person is told of a setup that is not ready; empty when ready.
QString PortSetupText(PortSetup setup);

// Output bytes and watched inputs of a move from `position` to `target` at
// `rate` steps/s with the request's stop mask. Restarts the break edge.
PortSetup PrepareMove(int32_t position, int32_t target, double rate, uint8_t stopMask);
// The control register's value between steps, written after a move.
void WriteIdle();

// The status register of the chosen port; empty when there is no port to
// read or the port could not be read (never a made-up line state).
std::optional<uint8_t> ReadInputs();
// Writes the control register (the hardware window's lines), or the data
// register (the automatic loader's coils); false when nothing was written.
bool WriteControlByte(uint8_t value);
bool WriteDataByte(uint8_t value);
// What one reading means for the move: one of the results above. A change of
// the break line flips the expected pattern, so that a line that stays low
// counts once and a second break needs it to go high and low again.
MoveResult ClassifyInputs(uint8_t reading);

// One motor step: step byte B then A; with Noisy on, a click on the speaker.
void EmitStep();

// Step pacing on the precision timer. Start the schedule at the move's start;
// before each step call ScheduleNextStep, then wait while StepIsDue is false.
// Steps keep to the absolute schedule (a late step is caught up) but come no
// closer than 0.7 / MaxStepRate seconds. With `stepRates` (see RateProfile)
// the motor stays 1 / stepRates[k] seconds at the k-th position of the move;
// the whole schedule is worked out here, so that the steps only look it up.
void StartStepSchedule(double rate, std::span<const double> stepRates = {});
// The schedule as started, but from now.
void RestartStepSchedule();
int64_t ScheduleNextStep();
bool StepIsDue();

}  // namespace ParallelPort
