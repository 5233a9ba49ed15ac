#pragma once
// The tensile runs' part of every load reading of a move, in this order:
// the reading becomes the run's current load, the load-time record takes
// its sample, and the servo takes its step. While a servo runs, the move
// reads the load at least once per servo interval.

#include "motion/LoadPollHook.h"

class TensionPollHook : public LoadPollHook {
public:
    double PollSeconds() const override;
    void OnLoadPoll(const LoadReading& reading) override;
};

// Installs the tensile runs' hook into the move loop for the life of the
// scope (a run's moves), and puts back what was there before.
class TensionPollScope {
public:
    TensionPollScope();
    ~TensionPollScope();
    TensionPollScope(const TensionPollScope&) = delete;
    TensionPollScope& operator=(const TensionPollScope&) = delete;

private:
    TensionPollHook hook_;
    LoadPollHook* previous_ = nullptr;
};
