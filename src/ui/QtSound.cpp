/*
 * Sound through Qt: the application beep and a WavePlayer for wave files.
 */
#include "ui/QtSound.h"

#include <QApplication>

void QtSound::Beep() {
    QApplication::beep();
}
