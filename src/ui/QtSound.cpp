#include "ui/QtSound.h"

#include <QApplication>
#include <QFileInfo>
#include <QUrl>

void QtSound::Beep() {
    QApplication::beep();
}

void QtSound::PlayWave(const QString& path) {
    if (!QFileInfo::exists(path))
        return;  // a missing sound is silence, not an error
    if (!effect_)
        effect_ = std::make_unique<QSoundEffect>();
    effect_->setSource(QUrl::fromLocalFile(path));
    effect_->play();
}
