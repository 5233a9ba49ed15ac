#pragma once
// The options window's logic: the choice of break sound from the program's
// sound folder, and the experiment speed that a lower maximum step rate
// takes down with it.

#include <QString>
#include <QStringList>

// The folder whose wave files can be chosen as the break sound.
QString SoundFolder();

// The sound list: "Beep (default)" first, then every file of the sound
// folder in the order the file system lists them, and the entry to select.
// A break sound that is no longer in the folder becomes "Beep".
struct SoundChoices {
    QStringList entries;
    int selected = 0;
};
SoundChoices BuildSoundChoices();

// The break sound for entry `index` of the list: "Beep" for entry 0, the
// file's name otherwise.
void ChooseBreakSound(const SoundChoices& choices, int index);

// Lowers ExptSpeed to MaxStepRate x MicronsPerStep when it is above it.
void LimitExptSpeedToStepRate();
