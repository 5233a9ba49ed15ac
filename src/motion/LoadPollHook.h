#pragma once
// What a load-cell move hands on at every poll of the load: the tensile runs
// take their record and run their servo from here, without the move loop
// knowing either. Installed in Motion.PollHook for the runs that want it; the
// loop calls it once per load reading, from inside the move, where nothing
// may allocate or touch the screen.

#include <cstdint>

// One load reading of a move, in newtons by the active channel's calibration.
struct LoadReading {
    double load = 0;
    double maxLoad = 0;    // the highest load of the move, as the controller kept it
    int32_t position = 0;  // steps
    int32_t clockMs = 0;   // the controller's sample count, one per millisecond
};

class LoadPollHook {
public:
    virtual ~LoadPollHook() = default;
    // How far apart, in seconds, the hook wants the load read; 0 leaves it to
    // the drive. The drive never polls less often than its own period.
    virtual double PollSeconds() const = 0;
    // One reading of the running move.
    virtual void OnLoadPoll(const LoadReading& reading) = 0;
};
