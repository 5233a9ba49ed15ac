#pragma once
// Every motor move goes through Move: it refuses a target beyond the travel
// limit (Motor.TravelLimit) with a box and NotSafe, stores the request, shows
// the moving window, runs the move on the drive with the screen refreshed at
// most 20 times a second, and reports an unexpected ending. The caller reads the
// result, the position (Motor.MotorPosition) and the break counters.

#include <QString>
#include <cstdint>
#include <vector>

#include "hw/Drive.h"

class AlertRepeat;
class LoadPollHook;
class MovingView;

struct MotionGlobals {
    // The request of the move under way (or of the last one).
    MoveRequest Request;
    uint8_t ReportMask = 0;
    QString Title;
    int32_t RateMode = 0;  // 0 constant rate, 1 constant stress rate, 2 constant strain rate

    MoveResult Result = MoveResult::TargetReached;
    bool KeepMoving = false;
    bool KeyboardLock = false;
    int16_t BreaksExpected = 0;
    // Precision-timer reading at the start of a static fatigue experiment.
    int64_t StaticStartTicks = 0;
    // Where the move started, and the result a key asked to stop with.
    int32_t StartPosition = 0;
    MoveResult StopAs = MoveResult::StoppedByUser;
    // The last target of the main window's Go to, offered again.
    int32_t LastGotoTarget = 0;

    // The break move of a tensile test: a drop of the load ends it as a
    // break. Other load-cell moves (a pullout's debond, the capstan) see
    // their load fall without a fiber breaking.
    bool BreakMove = false;
    // Told every load reading of a load-cell move, when installed.
    LoadPollHook* PollHook = nullptr;
    // The latest load reading of a load-cell move (N) and the highest.
    double Load = 0;
    double MaxLoad = 0;

    // The moving window and the main window's sound repeat, when there are.
    MovingView* View = nullptr;
    AlertRepeat* Repeat = nullptr;
};
extern MotionGlobals Motion;

// Report-mask bits: which results are reported as unexpected.
inline constexpr uint8_t kReportStopped = 0x01;
inline constexpr uint8_t kReportContact = 0x02;
inline constexpr uint8_t kReportBreak = 0x04;
inline constexpr uint8_t kReportHardLimit = 0x08;
inline constexpr uint8_t kReportNotSafe = 0x10;
inline constexpr uint8_t kReportLoadTooHigh = 0x40;

// The move request: returns how the move ended.
MoveResult Move(int32_t target, double rate, uint8_t stopMask, uint8_t reportMask,
                const QString& title, int32_t rateMode = 0);

// A move's unexpected ending told to the person: mailed as `mailSubject`
// through the run's context (automatic mode with e-mail on), then shown in a
// box, unless the running sequence will try the break again.
void TellMoveProblem(const QString& heading, const QString& text, const QString& mailSubject);

// The user asked to stop: from the moving window's button or a key.
void StopRequest();
// A key on the moving window. Without the apparatus wired, "C", "B" and "L"
// stand in for contact, break and hard limit where the move watches them.
void MovingWindowKey(QChar key);

// "Broken n of m" (and the elapsed time of a static experiment), or empty.
QString BreakLabelText();

// The moving window's load line: "Load" and the load in newtons, and with
// `withMax` the highest load of the move after " max".
QString LoadLineText(double load, double maxLoad, bool withMax);
// The load has fallen as a fiber's does when it breaks: to BreakFactor of
// a maximum above MinBreakLoad.
bool LoadDropped(double load, double maxLoad);

// The heading and text a result is reported with; empty heading: none.
struct MoveReport {
    QString heading;
    QString text;
};
MoveReport ReportFor(MoveResult result, uint8_t reportMask);

// The rate-profile values of a constant stress- (mode 1) or strain-rate
// (mode 2) move from `position`, with the controller's rate-probe answer.
RateProfile ComputeRateProfile(int32_t rateMode, int32_t position, double probeReply);

// The motor rate (steps/s) a constant stress- (mode 1) or strain-rate
// (mode 2) move needs at `position`: the rate at which it leaves it.
double RequiredRateOfMode(int32_t rateMode, int32_t position);
// The rate of every step of such a move from `from` to `target` (see
// RateProfile::stepRates), at most MaxStepRate.
std::vector<double> ComputeStepRates(int32_t rateMode, int32_t from, int32_t target);

// The break sound: the platform's beep, or a wave file of the program's
// sound folder.
void PlayBreakSound();
// The break sound now and, when RepeatSounds is 1 or more, again every that
// many seconds until StopAlertSound.
void AlertSound();
void StopAlertSound();
