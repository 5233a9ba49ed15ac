#pragma once
// Where the direct drive's step thread runs, so that a busy machine does not
// make its steps late: a core of its own, which the window's thread leaves
// to it for the move, and real-time priority with the finest timer sleep
// where the system allows them. Where it does not, the thread runs as any
// other and the move goes on all the same.

#include <vector>

class StepThreadPlacement {
public:
    // On the window's thread before the step thread starts: chooses the step
    // thread's core (when the program may use two or more) and moves the
    // calling thread off it.
    void KeepCallerOff();
    // On the window's thread after the move: its cores as they were.
    void RestoreCaller();
    // First thing on the step thread.
    void TakeOnStepThread();

private:
    int core_ = -1;
    std::vector<int> callerCores_;
};
