#pragma once
// The break sound's repeat without a main window: a timer of its own plays
// the sound again until the run's answer stops it.

#include <QTimer>

#include "motion/AlertRepeat.h"

class BreakSoundRepeat : public AlertRepeat {
public:
    BreakSoundRepeat();
    void Start(int intervalMs) override { timer_.start(intervalMs); }
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
};
