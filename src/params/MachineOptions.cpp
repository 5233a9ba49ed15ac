/*
 * Keeps Param.BreakSound in step with a list built from the Sounds folder and maps a chosen index
 * back to it; ExptSpeed is capped by the step rate.
 */
#include "params/MachineOptions.h"

#include <QDir>

#include "program/ProgramGlobals.h"
#include "params/Parameters.h"

namespace {
const QString kBeep = QStringLiteral("Beep");
}

QString SoundFolder() {
    return Prog.AppPath + "/Sounds";
}

SoundChoices BuildSoundChoices() {
    SoundChoices choices;
    choices.entries << QStringLiteral("Beep (default)");
    choices.entries << QDir(SoundFolder()).entryList(QDir::Files, QDir::Unsorted);
    if (Param.BreakSound.compare(kBeep, Qt::CaseInsensitive) == 0)
        return choices;
    // Starts at 1 so the Beep label is never taken for a file; names match case-insensitively.
    for (int i = 1; i < choices.entries.size(); ++i) {
        if (choices.entries[i].compare(Param.BreakSound, Qt::CaseInsensitive) == 0) {
            choices.selected = i;
            return choices;
        }
    }
    Param.BreakSound = kBeep;
    return choices;
}

void ChooseBreakSound(const SoundChoices& choices, int index) {
    if (index <= 0 || index >= choices.entries.size())
        Param.BreakSound = kBeep;
    else
        Param.BreakSound = choices.entries[index];
}

void LimitExptSpeedToStepRate() {
    // With MaxStepRate 1000 and MicronsPerStep 0.5 the cap is 500, so an ExptSpeed of 800 becomes
    // 500.
    const double fullSpeed = Param.MaxStepRate * Param.MicronsPerStep;
    if (Param.ExptSpeed > fullSpeed)
        Param.ExptSpeed = fullSpeed;
}
