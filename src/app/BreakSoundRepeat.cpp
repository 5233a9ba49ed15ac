/*
 * Each timeout of the repeat's own timer plays the break sound again.
 */
#include "app/BreakSoundRepeat.h"

#include "motion/Motion.h"

BreakSoundRepeat::BreakSoundRepeat() {
    QObject::connect(&timer_, &QTimer::timeout, [] { PlayBreakSound(); });
}
