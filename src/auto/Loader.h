#pragma once
// The automatic fiber loader: two small four-phase stepper motors that feed
// a fresh length of fiber between the faceplates before each break and clear
// the broken pieces afterwards. Both motors hang on one 8-bit output: bits
// 0-3 are the coils of motor 1, bits 4-7 those of motor 2 (a set bit
// energises its coil). The byte goes out through the drive (the printer
// port's data register, or the System Controller's loader port).
//
// Every operation runs on the user-interface thread and returns when the
// motion is complete; the waits between steps let window events run, so a
// Stop button can clear AutoMode.AutoModeRunning and end a move before its
// next step.

#include <QString>
#include <array>
#include <cstdint>

// Where the composite operations show what they are doing (panel 2 of the
// main window's status bar). Without one attached the text is only kept.
class LoaderStatusView {
public:
    virtual ~LoaderStatusView() = default;
    virtual void ShowLoaderStatus(const QString& text) = 0;
};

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

struct LoaderGlobals {
    LoaderSequence ActiveSequence = kWaveDriveSequence;
    // Phase index (1 to 8) and direction flag of motor 1 ([0]) and motor 2
    // ([1]). A motor whose flag is true steps its index downward.
    std::array<uint8_t, 2> Phase{1, 1};
    std::array<bool, 2> Direction{true, true};
    uint8_t LoaderOutput = 0;
    float LoaderStepLength = kLoaderStepLength;
    int16_t LoaderStepPeriod = 26;  // ms
    float InsertLength = 0;         // mm
    float WithdrawLength = 0;       // mm
    // The status text last shown (empty between operations).
    QString StatusText;
    LoaderStatusView* View = nullptr;
};
extern LoaderGlobals Loader;

// The fixed lengths (mm) of the loader's width option.
struct LoaderLengths {
    float feed;
    float discard;
    float withdrawAllowance;
    float tension;
};
// From the stored WideLoader and ExtraWideLoader (the latter counts only
// together with the former).
LoaderLengths LoaderWidthLengths();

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
// Moves the masked motors together by whole steps of `length` mm, one step
// per period; ends before a step when automatic mode is no longer running.
// Leaves the coils energised.
void LoaderMove(float length, int mask);
// Jogs by a signed step count at `period` ms per step; a period below 1
// becomes 1 and a negative count its magnitude (both written back), with
// both direction flags false. Does not look at the running flag.
void LoaderJog(int32_t& steps, int16_t& period, int mask);
// Takes the insert length (reporting one outside 20-300 mm, but using it)
// and derives the withdraw length.
void LoaderSetInsert(float length);
// The same lengths from the stored InsertLength, without a message: the
// loader starts with the insert length the user last set.
void LoaderTakeStoredInsert();

// The composite operations.
void LoaderFeed();
void LoaderSlacken();
void LoaderWithdraw();
