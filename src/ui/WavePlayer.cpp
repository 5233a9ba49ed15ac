/*
 * Plays a wave file through one QSoundEffect, which is made at the first sound and reused
 * afterwards.
 */
#include "ui/WavePlayer.h"

#include <QFileInfo>
#include <QUrl>

void WavePlayer::Play(const QString& path) {
    if (!QFileInfo::exists(path))
        return;
    if (!effect_)
        effect_ = std::make_unique<QSoundEffect>();
    effect_->setSource(QUrl::fromLocalFile(path));
    effect_->play();
}
