#pragma once
// The strip and pullout testers' break command: the fiber pulled through
// the pull length at constant speed while the System Controller records
// force against position, then the record uploaded and analysed into one
// result row on the datasheet and in the data file, and the force plot.

#include <cstdint>

#include "motion/RunToBreak.h"

// The records the controller is to keep for a pull of `pullSteps` steps
// with one record every `spacing` steps (> 0): twice what the pull makes,
// at most what its buffer holds. `needed` is what the pull makes; more than
// the buffer holds loses the pull's early records.
struct StripCapacity {
    int records = 0;
    int64_t needed = 0;
    bool overflow = false;
};
inline constexpr int kStripBufferRecords = 1024;
StripCapacity StripCapacityFor(int64_t pullSteps, int spacing);

// The pull speed is one the motor can step (the stored range allows twice
// that); a pull is refused otherwise.
bool StripSpeedWithinMotor();

// Runs the whole pull. A pull refused or not completed leaves no row (rows
// 0); the person has been told why, except after their own stop.
BreakReport StripRun();
