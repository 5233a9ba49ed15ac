/*
 * Drives the loader's two motors step by step for the feed, slacken and withdraw sequences. Each
 * move is sized from the width option's fixed lengths or from the insert and withdraw lengths kept
 * in Loader. Every step first checks AutoMode.AutoModeRunning, so clearing it between steps ends a
 * move, and the service buttons set it around a single operation. Directions are set before each
 * sequence, and status text goes to Loader.StatusText and any attached view, with events pumped
 * between stages.
 */
#include "auto/Loader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "auto/AutoModeState.h"
#include "hw/ApTimer.h"
#include "seams/Services.h"
#include "params/Parameters.h"

LoaderGlobals Loader;

namespace {

// Whole steps in `length` mm; a length too short for one step (or not a
// number) moves nothing.
int StepsIn(float length) {
    // The !(steps >= 1) test also rejects NaN. With a 0.5 mm step, 10.7 mm gives floor(21.4) = 21
    // steps; very long lengths are capped at the int16 maximum.
    const float steps = std::floor(length / LoaderPort.LoaderStepLength);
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
    LoaderPort.Direction = {motor1, motor2};
}

void SetInsertLengths(float length) {
    Loader.InsertLength = length;
    // The withdraw length is half the insert length plus the slacken length, 9 mm and the width's
    // allowance. Insert 100 and slacken 10 on a wide loader give 50 + 10 + 9 + 25 = 94 mm.
    Loader.WithdrawLength =
        length / 2 + Param.SlackenLength + 9 + LoaderWidthLengths().withdrawAllowance;
}

}  // namespace

LoaderLengths LoaderWidthLengths() {
    // ExtraWideLoader is read only when WideLoader is set. The values are feed, discard, withdraw
    // allowance and tension, in that order.
    if (!Param.WideLoader)
        return {50, 30, 0, 5};
    if (!Param.ExtraWideLoader)
        return {75, 55, 25, 5};
    return {100, 80, 50, 5};
}

void LoaderMove(float length, int mask) {
    const int steps = StepsIn(length);
    for (int i = 0; i < steps; ++i) {
        // The flag is checked only between steps; a step under way is not cut short.
        if (!AutoMode.AutoModeRunning)
            return;
        LoaderTimedStep(mask, LoaderPort.LoaderStepPeriod);
    }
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
    // Both motors feed together, then motor 1 is released while motor 2 alone tensions, then motor
    // 1 alone inserts.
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
    // Both motors withdraw with motor 1 reversed, then motor 2 alone carries the discard length
    // out.
    LoaderMove(Loader.WithdrawLength, kLoaderBothMotors);
    stage += " - Discarding";
    ShowStage(stage);
    LoaderMove(lengths.discard, kLoaderMotor2);
    LoaderRelease(kLoaderBothMotors);
    ShowStatus(QString());
}

void LoaderManualAction(void (*operation)()) {
    // LoaderMove steps only while this flag is set. The flag is cleared afterwards even if the
    // operation was stopped, and both motors are released.
    AutoMode.AutoModeRunning = true;
    operation();
    AutoMode.AutoModeRunning = false;
    LoaderReleaseBoth();
}

double LoaderTimeTurn(double seconds, int mask) {
    // 2 s over 100 steps gives a 20 ms period. 0.01 s rounds to 0 and is raised to 1 ms, and a
    // non-finite value also becomes 1 ms.
    const double periodMs = std::round(seconds * 1000 / kLoaderStepsPerTurn);
    int16_t period = int16_t(std::clamp(std::isfinite(periodMs) ? periodMs : 1.0, 1.0,
                                        double(std::numeric_limits<int16_t>::max())));
    int32_t steps = kLoaderStepsPerTurn;
    // Only the jog is timed; the release that follows is not counted.
    const double start = ApTimer::Seconds();
    LoaderJog(steps, period, mask);
    const double elapsed = ApTimer::Seconds() - start;
    LoaderReleaseBoth();
    return elapsed;
}

QString LoaderTimingText(double seconds) {
    return "Done: " + QString::number(seconds, 'f', 3) + " s";
}
