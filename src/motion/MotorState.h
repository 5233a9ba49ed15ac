#pragma once
// The motor's program-wide state.

#include <cstdint>

struct MotorGlobals {
    // Signed step count; the faceplate separation in µm is
    // position × MicronsPerStep + GrooveDepth.
    int32_t MotorPosition = 0;
};

extern MotorGlobals Motor;
