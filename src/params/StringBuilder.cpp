/*
 * Sends the collected text to Qt's debug stream, without the quotes qDebug adds by default.
 */
#include "params/StringBuilder.h"

#include <QDebug>

void StringBuilder::WriteToDebug() const {
    qDebug().noquote() << text_;
}
