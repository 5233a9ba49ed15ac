#pragma once
// The automatic fiber loader's coils, as the drive reaches them: two small
// four-phase stepper motors on one 8-bit output. Bits 0-3 are the coils of
// motor 1, bits 4-7 those of motor 2 (a set bit energises its coil). The byte
// goes out through the drive (the printer port's data register, or the System
// Controller's loader port). These are the coil operations only; the
// loader's sequences (feed, slacken, withdraw) are built on them.
//
// A timed step lets window events run while it waits out its period.

#include <array>
#include <cstdint>

// Motor masks.
inline constexpr int kLoaderMotor1 = 1;
inline constexpr int kLoaderMotor2 = 2;
inline constexpr int kLoaderBothMotors = 3;

// Coil patterns, indexed 1 to 8 (entry 0 unused).
using LoaderSequence = std::array<uint8_t, 9>;
inline constexpr LoaderSequence kWaveDriveSequence = {0, 4, 2, 1, 8, 4, 2, 1, 8};
inline constexpr LoaderSequence kHalfStepSequence = {0, 12, 4, 6, 2, 3, 1, 9, 8};

// mm of fiber per motor step: a 12.5 mm roller's circumference over 100 steps.
inline constexpr float kLoaderStepLength = 0.39269909f;

struct LoaderPortGlobals {
    LoaderSequence ActiveSequence = kWaveDriveSequence;
    // Phase index (1 to 8) and direction flag of motor 1 ([0]) and motor 2
    // ([1]). A motor whose flag is true steps its index downward.
    std::array<uint8_t, 2> Phase{1, 1};
    std::array<bool, 2> Direction{true, true};
    uint8_t LoaderOutput = 0;
    float LoaderStepLength = kLoaderStepLength;
    int16_t LoaderStepPeriod = 26;  // ms
};
extern LoaderPortGlobals LoaderPort;

// Chooses the half-step table (else wave drive), starts both phases at 1
// with both direction flags true, writes all coils off, derives the step
// length and period, then releases both motors.
void LoaderInit(bool halfStep);
// Sends a coil byte to the hardware.
void LoaderWrite(uint8_t byte);
// Clears the coils of the motors in `mask`, then writes once.
void LoaderRelease(int mask);
// Motor 1, then motor 2: two writes.
void LoaderReleaseBoth();
// One step of each motor in `mask`, in its own direction; one write.
void LoaderStep(int mask);
// One step at the start of a `periodMs` interval, then the rest of it.
void LoaderTimedStep(int mask, int periodMs);
// Jogs by a signed step count at `period` ms per step; a period below 1
// becomes 1 and a negative count its magnitude (both written back), with
// both direction flags false. Runs every step: nothing here stops it.
void LoaderJog(int32_t& steps, int16_t& period, int mask);
