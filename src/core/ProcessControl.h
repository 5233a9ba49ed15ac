#pragma once
// How the program ends itself and which windows are still loaded. The Qt side
// closes its windows and leaves the process; tests record the end instead.

class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // Unloads every loaded window. Unloading the main window runs its
    // shut-down, which ends the process through Exit().
    virtual void UnloadAllWindows() = 0;
    // Ends the process; does not return in the program. The test version
    // throws ProgramEnded so that a test can see the end and go on.
    [[noreturn]] virtual void Exit(int code) = 0;
};

// Thrown by the test ProcessControl only.
struct ProgramEnded {
    int code = 0;
};
