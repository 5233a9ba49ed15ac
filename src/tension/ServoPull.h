#pragma once
// The pull of a tensile test to the break under the servo: the rate's
// nominal motor speed, the refusals before anything moves, and the break
// move itself with the servo on the move loop's load readings. The tension
// run calls it for its break move and tells the person how the move ended;
// the pull itself shows only its refusals.

#include <cstdint>

#include "seams/MoveResult.h"
#include "tension/Servo.h"

// The motor speed (steps/s) the experiment's rate would need on a rigid
// machine: the constant speed, or the speed that gives the stress or strain
// rate over the gauge length. A static test has none (0).
double NominalServoSpeed();

// How the pull went: refused before anything moved, or the move's result.
struct ServoPullResult {
    ServoRefusal refusal = ServoRefusal::None;
    MoveResult move = MoveResult::StoppedByUser;  // only when not refused
    double startLoad = 0;                         // N, the reading the ramp started from
    int32_t startClockMs = 0;                     // the controller's clock at that reading
    bool Refused() const { return refusal != ServoRefusal::None; }
};

// Checks the run (a refusal is shown as an exclamation box and returned),
// reads the load once for the ramp's start, starts the servo and pulls
// towards the end of travel at the servo's speed as the break move
// ("BREAKING FIBER"), one fiber expected, stopping on a break; the servo
// stops with the move.
ServoPullResult ServoPullToBreak();
