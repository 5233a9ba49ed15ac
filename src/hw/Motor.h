#pragma once
// The motor's program-wide state, shared by both drives and the moves above
// them: the position, whether it is synchronized, and the breaks counted in
// the current run.

#include <cstdint>
#include <memory>
#include <vector>

class Drive;

inline constexpr int kBreakTableSize = 40;
// The motor travels at most this many steps either side of position 0.
inline constexpr int32_t kTravelLimitSteps = 200000;

struct BreakRecord {
    int32_t position = 0;  // steps
    int64_t ticks = 0;     // precision-timer reading of the break
};

struct MotorGlobals {
    // Signed step count; the faceplate separation in µm is
    // position × MicronsPerStep + GrooveDepth.
    int32_t MotorPosition = 0;
    // The position is synchronized with the apparatus: found by a run to
    // zero, typed in, or taken from the drive. Start-up goes no further
    // without it.
    bool ZeroValid = false;
    // The farthest the moves may send the motor either way (steps).
    int32_t TravelLimit = kTravelLimitSteps;

    // Precision-timer reading at the start of the last move; break times
    // count from it.
    int64_t MoveStartTicks = 0;
    int16_t BreaksCounted = 0;
    // Entries 1 to BreaksCounted (index 0 unused). It holds at least
    // kBreakTableSize entries, and a move is given room for every break it can
    // count before it starts, so that no break is dropped and the step loop
    // never allocates.
    std::vector<BreakRecord> BreakTable = std::vector<BreakRecord>(kBreakTableSize + 1);

    // The back-end chosen at connection (see hw/Drive.h).
    std::shared_ptr<Drive> ActiveDrive;
};

extern MotorGlobals Motor;
