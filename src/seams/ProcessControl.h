#pragma once
// How the program ends itself and which windows are still loaded. The Qt side
// closes its windows and leaves the process; tests record the end instead.
//
// Whatever holds something that must be released on the way out (start-up:
// the apparatus's ports) registers it as the shut-down hook, so that code
// which ends the program need not know who closes what.

#include <functional>
#include <utility>

class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // Unloads every loaded window. Unloading the main window runs its
    // shut-down, which ends the process through Exit().
    virtual void UnloadAllWindows() = 0;
    // Ends the process; returns only in tests, whose versions record the end
    // (or throw ProgramEnded so that a test can see it and go on).
    virtual void Exit(int code) = 0;

    // The hook may run more than once (an ended program still closes its
    // main window), so what it releases must tolerate being released twice.
    void SetShutdownHook(std::function<void()> hook) { shutdownHook_ = std::move(hook); }
    void RunShutdownHook() {
        if (shutdownHook_)
            shutdownHook_();
    }

private:
    std::function<void()> shutdownHook_;
};

// Thrown where the program has ended but the process goes on: in tests.
struct ProgramEnded {
    int code = 0;
};
