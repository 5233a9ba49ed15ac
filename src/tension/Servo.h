#pragma once
// The servo of the tensile testers: while a rate-mode pull runs, it compares
// the load the requested stress- or strain-rate ramp calls for with the
// measured load, and corrects the motor speed through the System Controller
// ("v", a factor on the rate the move was started at) with a PID law on the
// logarithm of the speed.
//
// The run starts it with svoInit before the pulling move; the move loop then
// hands it every load reading with svoCheck, which acts once per servo
// interval. Until the load has reached MinServoLoad the servo only restarts
// its ramp from the load and time of the latest interval, and sends nothing.

#include <QString>
#include <cstdint>

#include "hw/ApTimer.h"
#include "tension/ServoText.h"

class LoadCellPort;
class ServoInfoView;

// One reading of the load cell, stamped by the controller's clock.
struct ServoReading {
    double load = 0;      // N, total load on the specimen
    int32_t clockMs = 0;  // the controller's sample count, one per millisecond
};

struct ServoGlobals {
    // Gains of the run (the schedule of ServoGains.h).
    double Kp = 0, Ki = 0, Kd = 0;
    double Kc = 0, Pc = 0;  // shown only
    // The compliance factor of the run's rate band; the stored setting of the
    // same name is the user's and stays as it is.
    double ComplianceFactor = 1;
    double Interval = 0.5;  // s, the servo interval

    double NominalSpeed = 0;  // steps/s the rate would need on a rigid machine
    // nominal x compliance factor, once per run, at most MaxStepRate: the
    // rate the pulling move is started at.
    double BaseSpeed = 0;
    // The rate the controller runs now: base x speed factor.
    double Speed = 0;
    double SpeedFactor = 1;

    // Where the ramp starts: the controller's clock, the total load and the
    // glass stress (MPa) and strain (%) of that load.
    int32_t StartClockMs = 0;
    double StartLoad = 0;
    double StartStress = 0;
    double StartStrain = 0;

    // The loop: error e (N, target load - load), its integrals over the
    // measured time between steps, its derivative and the PID terms.
    double Error = 0;
    double PreviousError = 0;
    double Integral = 0;
    double SecondIntegral = 0;
    double Derivative = 0;
    double PTerm = 0, ITerm = 0, DTerm = 0;
    // The factor was held at a limit on the last step (the integral then
    // stops growing in the direction of that limit).
    bool Clamped = false;
    double LargestError = -10000;
    double SmallestError = 10000;
    int32_t StepCount = 0;
    int32_t LastStepClockMs = 0;

    bool Running = false;
    ApTimerRecord Timer;
    FixedLine Line;      // the last step's log line
    ServoInfoText Info;  // gain line and log, for the servo information box

    // The box, when there is one; the load cell the factor goes to (none:
    // the drive's).
    ServoInfoView* View = nullptr;
    LoadCellPort* Port = nullptr;
};
extern ServoGlobals Servo;

// Why a servo run cannot start.
enum class ServoRefusal {
    None,
    StaticMode,      // a constant-load test, which the tensile testers do not run
    UnexpectedMode,  // an experiment type the servo does not know
    NoSpeed,         // the rate gives no motor speed (0, or not a number)
    TooFast,         // nominal x compliance factor is above MaxStepRate
    Uncalibrated,    // the active load-cell channel has no calibration
    NoReading,       // the load cell gave no reading to start the ramp from
};

// What the caller shows for a refusal (exclamation box).
struct ServoRefusalMessage {
    QString heading;
    QString text;
};
ServoRefusalMessage ServoRefusalReport(ServoRefusal refusal);
// Shows the refusal's report in an exclamation box.
void TellServoRefusal(ServoRefusal refusal);

// Whether a run at `nominalSpeed` (steps/s) can be started under the current
// experiment type; the break command asks before it moves anything.
// Constant speed has no compliance factor: its limit is MaxStepRate itself.
ServoRefusal CheckServoRun(double nominalSpeed);

// Starts the servo for a run whose rate needs `nominalSpeed` on a rigid
// machine, from the reading `now`. Chooses the gains, sets the base speed
// (returned by ServoSpeed) and starts the servo timer. A run at constant
// speed starts no servo. Refuses static and unknown types and a speed that
// is 0 or not a number; a base speed above MaxStepRate is held at it (the
// caller refuses a run that is too fast with CheckServoRun first).
ServoRefusal svoInit(double nominalSpeed, const ServoReading& now);

// What one call of svoCheck did.
enum class ServoStep { Idle, Restarted, Stepped };
// One servo step when the interval is up (see above).
ServoStep svoCheck(const ServoReading& now);

// The servo stops acting (the pulling move is over).
void svoStop();

// The rate the controller runs the move at now, steps/s.
double ServoSpeed();

// The apparatus's servo made ready for a run: factor 1 sent, the state reset.
void PrepareServo();
