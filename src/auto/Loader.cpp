#include "auto/Loader.h"

#include <cmath>
#include <limits>

#include "auto/AutoModeState.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/Drive.h"
#include "params/Parameters.h"

LoaderGlobals Loader;

namespace {

// The rollers' nominal fiber speed, mm/s.
constexpr float kFiberSpeed = 15;

bool InMask(int mask, int motor) {
    return (mask & (1 << motor)) != 0;
}

uint8_t NextPhase(uint8_t phase, bool downward) {
    if (downward)
        return phase <= 1 ? 8 : uint8_t(phase - 1);
    return phase >= 8 ? 1 : uint8_t(phase + 1);
}

// Lets window events run until the step's interval is over.
void WaitOut(const ApTimerRecord& interval) {
    while (!ApTimer::Expired(interval)) {
        DoEvents();
        Svc().clock->IdleUntil(interval.deadline + 1);
    }
}

// One step at the start of a `periodMs` interval, then the rest of it.
void TimedStep(int mask, int periodMs) {
    ApTimerRecord interval;
    ApTimer::Start(interval, float(periodMs) / 1000.0f);
    LoaderStep(mask);
    WaitOut(interval);
}

// Whole steps in `length` mm; a length too short for one step (or not a
// number) moves nothing.
int StepsIn(float length) {
    const float steps = std::floor(length / Loader.LoaderStepLength);
    if (!(steps >= 1))
        return 0;
    return steps >= float(std::numeric_limits<int16_t>::max()) ? std::numeric_limits<int16_t>::max()
                                                               : int(steps);
}

void ShowStatus(const QString& text) {
    Loader.StatusText = text;
    if (Loader.View)
        Loader.View->ShowLoaderStatus(text);
}

// Shows the stage text with the dots that say work is under way.
void ShowStage(const QString& stage) {
    ShowStatus(stage + "....");
    DoEvents();
}

void SetDirections(bool motor1, bool motor2) {
    Loader.Direction = {motor1, motor2};
}

void SetInsertLengths(float length) {
    Loader.InsertLength = length;
    Loader.WithdrawLength =
        length / 2 + Param.SlackenLength + 9 + LoaderWidthLengths().withdrawAllowance;
}

}  // namespace

LoaderLengths LoaderWidthLengths() {
    if (!Param.WideLoader)
        return {50, 30, 0, 5};
    if (!Param.ExtraWideLoader)
        return {75, 55, 25, 5};
    return {100, 80, 50, 5};
}

void LoaderInit(bool halfStep) {
    Loader.ActiveSequence = halfStep ? kHalfStepSequence : kWaveDriveSequence;
    Loader.Phase = {1, 1};
    SetDirections(true, true);
    Loader.LoaderOutput = 0;
    LoaderWrite(Loader.LoaderOutput);
    Loader.LoaderStepLength = float(39.26990816987237 / 100);
    const int period = int(std::floor(Loader.LoaderStepLength / kFiberSpeed * 1000));
    Loader.LoaderStepPeriod = int16_t(period < 1 ? 1 : period);
    LoaderReleaseBoth();
}

void LoaderWrite(uint8_t byte) {
    // A failed write is the drive's to report; the loader has no feedback.
    (void)TheDrive().WriteLoaderByte(byte);
}

void LoaderRelease(int mask) {
    if (InMask(mask, 0))
        Loader.LoaderOutput &= 0xF0;
    if (InMask(mask, 1))
        Loader.LoaderOutput &= 0x0F;
    LoaderWrite(Loader.LoaderOutput);
}

void LoaderReleaseBoth() {
    LoaderRelease(kLoaderMotor1);
    LoaderRelease(kLoaderMotor2);
}

void LoaderStep(int mask) {
    for (int motor = 0; motor < 2; ++motor)
        if (InMask(mask, motor))
            Loader.Phase[motor] = NextPhase(Loader.Phase[motor], Loader.Direction[motor]);
    if (InMask(mask, 0))
        Loader.LoaderOutput =
            uint8_t((Loader.LoaderOutput & 0xF0) | Loader.ActiveSequence[Loader.Phase[0]]);
    if (InMask(mask, 1))
        Loader.LoaderOutput =
            uint8_t((Loader.LoaderOutput & 0x0F) | (Loader.ActiveSequence[Loader.Phase[1]] << 4));
    LoaderWrite(Loader.LoaderOutput);
}

void LoaderMove(float length, int mask) {
    const int steps = StepsIn(length);
    for (int i = 0; i < steps; ++i) {
        if (!AutoMode.AutoModeRunning)
            return;
        TimedStep(mask, Loader.LoaderStepPeriod);
    }
}

void LoaderJog(int32_t& steps, int16_t& period, int mask) {
    if (period < 1)
        period = 1;
    SetDirections(true, true);
    if (steps < 0) {
        // The most negative count has no positive twin: the largest one stands in.
        steps = steps == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                             : -steps;
        SetDirections(false, false);
    }
    for (int32_t i = 0; i < steps; ++i) TimedStep(mask, period);
}

void LoaderSetInsert(float length) {
    if (length < 20 || length > 300)
        MsgBox("Bad value for Insert in module Loader", Mb::OkOnly | Mb::Information, QString());
    SetInsertLengths(length);
}

void LoaderTakeStoredInsert() {
    SetInsertLengths(Param.InsertLength);
}

void LoaderFeed() {
    const LoaderLengths lengths = LoaderWidthLengths();
    SetDirections(true, true);
    QString stage = "AUTOMATIC LOADER: Feeding";
    ShowStage(stage);
    LoaderMove(lengths.feed, kLoaderBothMotors);
    LoaderRelease(kLoaderMotor1);
    stage += " - Tensioning";
    ShowStage(stage);
    LoaderMove(lengths.tension, kLoaderMotor2);
    stage += " - Inserting";
    ShowStage(stage);
    LoaderMove(Loader.InsertLength, kLoaderMotor1);
    LoaderRelease(kLoaderBothMotors);
    ShowStatus(QString());
    DoEvents();
}

void LoaderSlacken() {
    SetDirections(true, true);
    ShowStage("AUTOMATIC LOADER: Slackening");
    LoaderMove(Param.SlackenLength, kLoaderMotor1);
    LoaderRelease(kLoaderBothMotors);
    ShowStatus(QString());
    DoEvents();
}

void LoaderWithdraw() {
    const LoaderLengths lengths = LoaderWidthLengths();
    // Motor 1 pulls the spool's end back while motor 2 carries the rest out.
    SetDirections(false, true);
    QString stage = "AUTOMATIC LOADER: Withdrawing";
    ShowStage(stage);
    LoaderMove(Loader.WithdrawLength, kLoaderBothMotors);
    stage += " - Discarding";
    ShowStage(stage);
    LoaderMove(lengths.discard, kLoaderMotor2);
    LoaderRelease(kLoaderBothMotors);
    ShowStatus(QString());
}
