#pragma once
// The system beep and wave-file playback, for the windows.

#include "seams/Sound.h"
#include "ui/WavePlayer.h"

class QtSound : public Sound {
public:
    void Beep() override;
    void PlayWave(const QString& path) override { waves_.Play(path); }

private:
    WavePlayer waves_;
};
