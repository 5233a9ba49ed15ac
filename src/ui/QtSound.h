#pragma once
// The system beep and wave-file playback through Qt Multimedia.

#include <QSoundEffect>
#include <memory>

#include "seams/Sound.h"

class QtSound : public Sound {
public:
    void Beep() override;
    void PlayWave(const QString& path) override;

private:
    std::unique_ptr<QSoundEffect> effect_;
};
