/*
 * Converts a widget's geometry to FormGeometry and back, keyed by the window's object name.
 */
#include "ui/WindowPosition.h"

#include <QWidget>

#include "params/FormPosition.h"

void RestoreWindowPosition(QWidget* window) {
    const QRect now = window->geometry();
    // The brace order is top, left, width, height in both functions, and it must match
    // FormGeometry.
    const FormGeometry current{float(now.top()), float(now.left()), float(now.width()),
                               float(now.height())};
    const FormGeometry g = RestoreFormPosition(window->objectName(), current);
    // The current value of each coordinate is passed beside the stored one to WholePixels.
    window->setGeometry(WholePixels(g.left, now.left()), WholePixels(g.top, now.top()),
                        WholePixels(g.width, now.width()), WholePixels(g.height, now.height()));
}

void SaveWindowPosition(const QWidget* window) {
    const QRect now = window->geometry();
    SaveFormPosition(window->objectName(), FormGeometry{float(now.top()), float(now.left()),
                                                        float(now.width()), float(now.height())});
}
