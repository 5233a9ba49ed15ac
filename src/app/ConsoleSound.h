#pragma once
// The sound of a run without windows. There is no screen to beep through,
// so the beep is silent; wave files play as they do with the windows.

#include "seams/Sound.h"
#include "ui/WavePlayer.h"

class ConsoleSound : public Sound {
public:
    void Beep() override {}
    void PlayWave(const QString& path) override { waves_.Play(path); }

private:
    WavePlayer waves_;
};
