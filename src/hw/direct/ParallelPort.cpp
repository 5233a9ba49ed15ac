/*
 * Drives the motor through one printer port, keeping all state in the global ParPort that the
 * direct drive also reads. At start-up the driver is opened, its ports are listed, a port is
 * chosen and InitMotorIO fixes the line masks and the rate limit. Each move then runs PrepareMove
 * for the control bytes and watched lines, and StartStepSchedule for the timing. Before each step
 * comes ScheduleNextStep, and EmitStep writes the pulse. Readings of the status register go
 * through ClassifyInputs, which updates the break pattern as it goes.
 */
#include "hw/direct/ParallelPort.h"

#include <cmath>
#include <limits>

#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "seams/PortIo.h"
#include "params/Parameters.h"
#include "program/Settings.h"

ParallelPortGlobals ParPort;

namespace ParallelPort {

namespace {

constexpr uint8_t kOutputMask = 0x06;
constexpr uint8_t kInputMask = 0x78;
constexpr int kMaxPorts = 10;
// Now() never reaches this, so a move whose rate is 0 only watches its lines and never steps.
constexpr int64_t kNeverDue = std::numeric_limits<int64_t>::max();

PortIo* Driver() {
    return Svc().portIo;
}

// Port I/O happens only with the apparatus wired and a driver in place.
bool CanTalk() {
    return Prog.Connected && Driver() != nullptr;
}

// Example: mask 0x06 gives bits[1] = 0x02, bits[2] = 0x04 and 0 in every other entry.
void SplitBits(uint8_t mask, std::array<uint8_t, 8>& bits) {
    for (int i = 0; i < 8; ++i) bits[i] = uint8_t(mask & (1u << i));
}

// A positive whole number of steps per second, or the current rate.
int32_t StoredMaxStepRate() {
    const QString text =
        GetSettingValue(true, "DirectMaxStepRate", QString::number(Param.MaxStepRate));
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // A zero or garbled entry would make the minimum step interval infinite.
    return ok && value > 0 ? value : Param.MaxStepRate;
}

void LimitExperimentSpeed() {
    // The speed limit is the top step rate times the step length, doubled for these two program
    // types: 1000 steps/s at 0.5 per step caps ExptSpeed at 500, or 1000.
    const bool hasPullLength = Prog.MavekType || Prog.DraxoType;
    double largest = double(Param.MaxStepRate) * Param.MicronsPerStep;
    if (hasPullLength)
        largest *= 2;
    if (Param.ExptSpeed > largest)
        Param.ExptSpeed = largest;
}

void SilenceSpeaker() {
    if (!CanTalk())
        return;
    // Bits 0 and 1 are cleared and every other bit of the register is kept.
    ParPort.SpeakerValue = Driver()->GetPortByte(kSpeakerPort) & 0xFC;
    Driver()->SetPortByte(kSpeakerPort, ParPort.SpeakerValue);
}

// No CanTalk check here: EmitStep, its only caller shown, checks first. Each call clears bit 0 and
// flips bit 1, so the line changes at every step.
void Click() {
    const uint8_t speaker = Driver()->GetPortByte(kSpeakerPort);
    Driver()->SetPortByte(kSpeakerPort, uint8_t((speaker & 0xFE) ^ 0x02));
}

void ComputeOutputBytes(bool towardsSense, double rate) {
    // The direction bit is set only when moving towards the sense; B adds the pulse. Example:
    // towards the sense at or above HiCurrRate gives A = 0x09 and B = 0x0B.
    ParPort.IdleByte = towardsSense ? LineDirection : 0;
    ParPort.StepByteA = ParPort.IdleByte;
    ParPort.StepByteB = ParPort.IdleByte | LineStep;
    if (rate >= Param.HiCurrRate) {
        ParPort.StepByteA |= LineHighCurrent;
        ParPort.StepByteB |= LineHighCurrent;
    }
}

void ComputeStopCondition(bool towardsSense, uint8_t stopMask) {
    uint8_t mask = 0;
    // Only the limit on the side the motor is heading to is watched.
    if (ParPort.WatchLimits)
        mask |= towardsSense ? LineClose : LineOpen;
    // The contact, and on request the Disable line, are watched only while a bend tester moves
    // backwards.
    if (!ParPort.Forward && ParPort.BendTester) {
        mask |= LineContact;
        if (stopMask & StopWatchDisable)
            mask |= LineDisable;
    }
    if ((stopMask & StopOnBreak) && ParPort.BendTester)
        mask |= LineBreak;
    ParPort.WatchMask = mask;
    // Idle bits 3 to 6 read 1 and contact bit 7 reads 0, so the idle pattern is the watched bits
    // of 0x78.
    ParPort.WatchPattern = mask & kInputMask;
}

}  // namespace

bool OpenPortDriver() {
    ParPort.HW32Handle = 0;
    PortIo* driver = Driver();
    if (driver == nullptr)
        return false;
    ParPort.HW32Handle = driver->Open(QStringLiteral("HW32Device1"));
    // Device1 is tried first; the driver counts as reachable only when GetActiveHW reports 1 after
    // either open.
    if (driver->GetActiveHW() != 1)
        ParPort.HW32Handle = driver->Open(QStringLiteral("HW32Device0"));
    if (driver->GetActiveHW() != 1)
        return false;
    ParPort.HW32Open = true;
    driver->SetHardAccess(true);
    return true;
}

void ClosePortDriver() {
    if (!ParPort.HW32Open)
        return;
    ParPort.HW32Handle = Driver() != nullptr ? Driver()->Close() : 0;
    ParPort.HW32Open = false;
}

void DiscoverPrinterPorts() {
    PortIo* driver = Driver();
    ParPort.LPTBase.fill(0);
    ParPort.NumLPTPorts = 0;
    if (driver == nullptr)
        return;
    const int count = driver->GetLPTNumPorts();
    // A negative count is stored as 0. The loop stops at 10 so it stays inside LPTBase's 11
    // entries, whose entry 0 is never filled.
    ParPort.NumLPTPorts = int16_t(count < 0 ? 0 : count);
    for (int n = 1; n <= count && n <= kMaxPorts; ++n) {
        driver->SetLPTNumber(n);
        ParPort.LPTBase[n] = driver->GetLPTBasePort();
        driver->ReleaseLPT(n);
    }
}

void SetPortAddresses() {
    const int number = Param.LPTnum;
    // A number out of range leaves the current registers untouched.
    if (number < 1 || number > kMaxPorts)
        return;
    ParPort.BasePort = ParPort.LPTBase[number];
    // Base 0 is no port at all: its registers stay 0 ("no port chosen")
    // rather than pointing at whatever answers at addresses 1 and 2.
    const bool present = ParPort.BasePort != 0;
    // Status and control follow the base: base 0x300 gives 0x301 and 0x302.
    ParPort.StatusPort = present ? uint16_t(ParPort.BasePort + 1) : 0;
    ParPort.ControlPort = present ? uint16_t(ParPort.BasePort + 2) : 0;
}

void UsePort(int number) {
    Param.LPTnum = int16_t(number);
    SetPortAddresses();
}

void InitMotorIO(bool bendTester, bool skipLimits) {
    ParPort.OutputMask = kOutputMask;
    ParPort.InputMask = kInputMask;
    SplitBits(ParPort.OutputMask, ParPort.OutputBits);
    SplitBits(ParPort.InputMask, ParPort.InputBits);

    Param.MaxStepRate = StoredMaxStepRate();
    LimitExperimentSpeed();

    Motor.MotorPosition = 0;
    Motor.TravelLimit = kTravelLimitSteps;
    ParPort.MaxStepRateSwitch = true;
    ParPort.BendTester = bendTester;
    // A bend tester always watches its limits, whatever skipLimits says.
    ParPort.WatchLimits = bendTester || !skipLimits;

    SilenceSpeaker();
    ParPort.IdleByte = 0;
    WriteControlByte(ParPort.IdleByte);
}

QString PortSetupText(PortSetup setup) {
    if (setup == PortSetup::ConnectedRabbitConflict)
        return QStringLiteral("Error: Can not have Connected False and Rabbit True");
    return QString();
}

PortSetup PrepareMove(int32_t position, int32_t target, double rate, uint8_t stopMask) {
    ParPort.Forward = target > position;
    // Example: opening with ReverseSense false moves away from the sense, so the direction bit
    // stays 0.
    const bool towardsSense = ParPort.Forward == Param.ReverseSense;
    ComputeOutputBytes(towardsSense, rate);
    if (!Prog.Connected)
        ParPort.IdleByte = ParPort.StepByteA = ParPort.StepByteB = 0;
    ComputeStopCondition(towardsSense, stopMask);
    ParPort.BreakEdge = false;
    return !Prog.Connected && Prog.Rabbit ? PortSetup::ConnectedRabbitConflict : PortSetup::Ready;
}

void WriteIdle() {
    WriteControlByte(ParPort.IdleByte);
}

std::optional<uint8_t> ReadInputs() {
    if (!CanTalk() || ParPort.StatusPort == 0)
        return std::nullopt;
    return Driver()->ReadPortByte(ParPort.StatusPort);
}

bool WriteControlByte(uint8_t value) {
    if (!CanTalk() || ParPort.ControlPort == 0)
        return false;
    Driver()->SetPortByte(ParPort.ControlPort, value);
    return true;
}

bool WriteDataByte(uint8_t value) {
    if (!CanTalk() || ParPort.BasePort == 0)
        return false;
    Driver()->SetPortByte(ParPort.BasePort, value);
    return true;
}

MoveResult ClassifyInputs(uint8_t reading) {
    // e holds the watched bits that differ from their idle state. The contact is checked first,
    // then the limits.
    const uint8_t e = (reading & ParPort.WatchMask) ^ ParPort.WatchPattern;
    if (e == 0)
        return ResultNone;
    if (e & LineContact)
        return ResultContact;
    if (e & (LineOpen | LineClose))
        return ResultHardLimit;
    // Reached only when another watched line changed. Any limit line then reading low gives
    // NotSafe, even one that is not watched.
    if ((reading & (LineOpen | LineClose)) != (LineOpen | LineClose))
        return ResultNotSafe;
    if (e & LineBreak) {
        // Expect the line's return next; only its going active is a break.
        ParPort.WatchPattern ^= LineBreak;
        ParPort.BreakEdge = !ParPort.BreakEdge;
        return ParPort.BreakEdge ? ResultBreak : ResultNone;
    }
    return ResultNone;  // only the Disable line changed
}

void EmitStep() {
    if (!CanTalk())
        return;
    // B raises the pulse line and A lowers it again, so one call makes one pulse.
    WriteControlByte(ParPort.StepByteB);
    WriteControlByte(ParPort.StepByteA);
    if (Param.Noisy)
        Click();
}

void StartStepSchedule(double rate, std::span<const double> stepRates) {
    const double frequency = double(ApTimer::Frequency());
    ParPort.StepOffsets.clear();
    if (rate > 0 && !stepRates.empty()) {
        ParPort.StepOffsets.reserve(stepRates.size() + 1);
        // Summed in seconds and rounded once per step, so that no rounding
        // piles up over a long move.
        double seconds = 0;
        // Offset k is the summed time of the first k rates: rates 100 and 200 at 1e6 ticks/s give
        // 0, 10000 and 15000.
        ParPort.StepOffsets.push_back(0);
        for (const double stepRate : stepRates) {
            seconds += 1 / stepRate;
            ParPort.StepOffsets.push_back(std::llround(seconds * frequency));
        }
    }
    ParPort.TicksPerStep = rate > 0 ? frequency / rate : 0;
    ParPort.MinStepInterval =
        Param.MaxStepRate > 0 ? std::llround(0.7 * frequency / double(Param.MaxStepRate)) : 0;
    RestartStepSchedule();
}

void RestartStepSchedule() {
    ParPort.ScheduleStart = ApTimer::Now();
    ParPort.StepIndex = 0;
    ParPort.StepDue = ParPort.ScheduleStart;
}

int64_t ScheduleNextStep() {
    // The index rises first, so after a restart the first step falls at ScheduleStart plus one
    // step's time, not at ScheduleStart.
    ++ParPort.StepIndex;
    if (ParPort.TicksPerStep <= 0) {
        ParPort.StepDue = kNeverDue;
        return ParPort.StepDue;
    }
    const int64_t now = ApTimer::Now();
    const size_t index = size_t(ParPort.StepIndex);
    int64_t due = ParPort.ScheduleStart +
                  (index < ParPort.StepOffsets.size()
                       ? ParPort.StepOffsets[index]
                       : std::llround(double(ParPort.StepIndex) * ParPort.TicksPerStep));
    // A step already overdue, or too close, is put MinStepInterval after now, so lost time is made
    // up no faster than that spacing.
    if (due - now < ParPort.MinStepInterval)
        due = now + ParPort.MinStepInterval;
    ParPort.StepDue = due;
    return due;
}

bool StepIsDue() {
    return ApTimer::Now() >= ParPort.StepDue;
}

}  // namespace ParallelPort
