#pragma once
// The system beep and wave-file playback.

#include <QString>

class Sound {
public:
    virtual ~Sound() = default;
    virtual void Beep() = 0;
    virtual void PlayWave(const QString& path) = 0;
};
