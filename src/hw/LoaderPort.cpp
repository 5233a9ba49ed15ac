/*
 * Drives the fiber loader's two steppers by keeping one shared coil byte in LoaderPort and sending
 * the whole byte through the active drive after each change. Release and step edit only the nibble
 * of each motor in the mask, so the other motor's coils stay as they were. Timed steps and jogs
 * are built from single steps, with window events running while each step's period is waited out.
 * LoaderInit resets the table, phases, directions and coils, and derives the step length and
 * period.
 */
#include "hw/LoaderPort.h"

#include <cmath>
#include <limits>

#include "hw/ApTimer.h"
#include "hw/Drive.h"
#include "seams/Services.h"

// The one loader state that every function here reads and updates.
LoaderPortGlobals LoaderPort;

namespace {

// The rollers' nominal fiber speed, mm/s.
constexpr float kFiberSpeed = 15;

// A mask is a bit set: motor index 0 is bit 0 (kLoaderMotor1 = 1) and index 1 is bit 1
// (kLoaderMotor2 = 2), so kLoaderBothMotors (3) selects both.
bool InMask(int mask, int motor) {
    return (mask & (1 << motor)) != 0;
}

// Phases wrap within 1 to 8, the tables' used entries: downward, 1 goes to 8; upward, 8 goes to 1.
uint8_t NextPhase(uint8_t phase, bool downward) {
    if (downward)
        return phase <= 1 ? 8 : uint8_t(phase - 1);
    return phase >= 8 ? 1 : uint8_t(phase + 1);
}

// Lets window events run until the step's interval is over.
void WaitOut(const ApTimerRecord& interval) {
    // Expiry is checked again after each idle, so events keep being handled until the interval has
    // really ended.
    while (!ApTimer::Expired(interval)) {
        DoEvents();
        Svc().clock->IdleUntil(interval.deadline + 1);
    }
}

}  // namespace

void LoaderInit(bool halfStep) {
    LoaderPort.ActiveSequence = halfStep ? kHalfStepSequence : kWaveDriveSequence;
    LoaderPort.Phase = {1, 1};
    LoaderPort.Direction = {true, true};
    LoaderPort.LoaderOutput = 0;
    LoaderWrite(LoaderPort.LoaderOutput);
    // 39.27 / 100 gives 0.3927 mm per step; 0.3927 / 15 mm/s × 1000 is 26.18, floored to 26 ms,
    // and never below 1.
    LoaderPort.LoaderStepLength = float(39.26990816987237 / 100);
    const int period = int(std::floor(LoaderPort.LoaderStepLength / kFiberSpeed * 1000));
    LoaderPort.LoaderStepPeriod = int16_t(period < 1 ? 1 : period);
    LoaderReleaseBoth();
}

void LoaderWrite(uint8_t byte) {
    // A failed write is the drive's to report; the loader has no feedback.
    (void)TheDrive().WriteLoaderByte(byte);
}

// With mask 0, nothing is cleared but the unchanged byte is still written.
void LoaderRelease(int mask) {
    if (InMask(mask, 0))
        LoaderPort.LoaderOutput &= 0xF0;
    if (InMask(mask, 1))
        LoaderPort.LoaderOutput &= 0x0F;
    LoaderWrite(LoaderPort.LoaderOutput);
}

void LoaderReleaseBoth() {
    LoaderRelease(kLoaderMotor1);
    LoaderRelease(kLoaderMotor2);
}

// Phases advance first, then each masked nibble takes its new phase's pattern. For example, in
// wave drive motor 1 at phase 1 with its flag true moves to phase 8, so the low nibble becomes 8.
void LoaderStep(int mask) {
    for (int motor = 0; motor < 2; ++motor)
        if (InMask(mask, motor))
            LoaderPort.Phase[motor] =
                NextPhase(LoaderPort.Phase[motor], LoaderPort.Direction[motor]);
    if (InMask(mask, 0))
        LoaderPort.LoaderOutput = uint8_t((LoaderPort.LoaderOutput & 0xF0) |
                                          LoaderPort.ActiveSequence[LoaderPort.Phase[0]]);
    if (InMask(mask, 1))
        LoaderPort.LoaderOutput = uint8_t((LoaderPort.LoaderOutput & 0x0F) |
                                          (LoaderPort.ActiveSequence[LoaderPort.Phase[1]] << 4));
    LoaderWrite(LoaderPort.LoaderOutput);
}

// The timer starts before the step, so the write's own time counts toward the period; for example,
// 26 ms becomes 0.026 s.
void LoaderTimedStep(int mask, int periodMs) {
    ApTimerRecord interval;
    ApTimer::Start(interval, float(periodMs) / 1000.0f);
    LoaderStep(mask);
    WaitOut(interval);
}

void LoaderJog(int32_t& steps, int16_t& period, int mask) {
    if (period < 1)
        period = 1;
    // The flags are set for both motors whatever the mask; a count of zero sets them but takes no
    // step.
    LoaderPort.Direction = {true, true};
    if (steps < 0) {
        // The most negative count has no positive twin: the largest one stands in.
        steps = steps == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                             : -steps;
        LoaderPort.Direction = {false, false};
    }
    for (int32_t i = 0; i < steps; ++i) LoaderTimedStep(mask, period);
}
