#pragma once
// What a tension run to break works out before anything moves: the preload
// and its speed, the motor speed the requested rate needs, and how often the
// load-time record is sampled.

#include <cstdint>

struct TensionRunPlan {
    double preloadLoad = 0;   // N in the glass; 0: no preload move
    double preloadSpeed = 0;  // µm/s
    double nominalSpeed = 0;  // steps/s, the servo's nominal speed
    // s the nominal speed needs to stretch the gauge length by 5 %.
    double fivePercentSeconds = 0;
    float sampleInterval = 0;  // s, the load-time record's
};

// The plan of the present settings. A strain-rate test always preloads to at
// least MinServoLoad, a stress-rate test with a preload too; a preload that
// only the strain rate forces goes at the PreloadSpeedMode speed.
TensionRunPlan PlanTensionRun();

// The load-cell signal at which the controller ends the preload move: that
// of the total load on the specimen (glass and coating) when the glass
// carries `preloadLoad`; empty when the converter cannot reach it.
struct PreloadThreshold {
    bool reachable = false;
    int signal = 0;
    double totalLoad = 0;  // N
};
PreloadThreshold PreloadThresholdFor(double preloadLoad);
