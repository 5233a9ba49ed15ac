#pragma once
// The motor's program-wide state, shared by both drives and the moves above
// them: the position and the breaks counted in the current run.

#include <array>
#include <cstdint>
#include <memory>

class Drive;

inline constexpr int kBreakTableSize = 40;

struct BreakRecord {
    int32_t position = 0;  // steps
    int64_t ticks = 0;     // precision-timer reading of the break
};

struct MotorGlobals {
    // Signed step count; the faceplate separation in µm is
    // position × MicronsPerStep + GrooveDepth.
    int32_t MotorPosition = 0;

    int16_t BreaksCounted = 0;
    // Entries 1 to kBreakTableSize (index 0 unused).
    std::array<BreakRecord, kBreakTableSize + 1> BreakTable{};

    // The back-end chosen at connection (see hw/Drive.h).
    std::shared_ptr<Drive> ActiveDrive;
};

extern MotorGlobals Motor;
