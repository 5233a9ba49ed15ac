#pragma once
// How the program ends itself and which windows are still loaded. The Qt side
// closes its windows and leaves the process; tests record the end instead.

class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // Unloads every loaded window. Unloading the main window runs its
    // shut-down, which ends the process through Exit().
    virtual void UnloadAllWindows() = 0;
    // Ends the process; returns only in tests, whose versions record the end
    // (or throw ProgramEnded so that a test can see it and go on).
    virtual void Exit(int code) = 0;
};

// Thrown where the program has ended but the process goes on: in tests.
struct ProgramEnded {
    int code = 0;
};
