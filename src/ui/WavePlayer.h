#pragma once
// Plays wave files through Qt Multimedia, which needs no window: the sound
// of the windows and the sound of a run without them both use it.

#include <QSoundEffect>
#include <QString>
#include <memory>

class WavePlayer {
public:
    // A missing file is silence, not an error.
    void Play(const QString& path);

private:
    std::unique_ptr<QSoundEffect> effect_;  // made at the first sound
};
