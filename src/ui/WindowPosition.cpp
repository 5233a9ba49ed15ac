#include "ui/WindowPosition.h"

#include <QWidget>

#include "params/FormPosition.h"

void RestoreWindowPosition(QWidget* window) {
    const QRect now = window->geometry();
    const FormGeometry current{float(now.top()), float(now.left()), float(now.width()),
                               float(now.height())};
    const FormGeometry g = RestoreFormPosition(window->objectName(), current);
    window->setGeometry(int(g.left), int(g.top), int(g.width), int(g.height));
}

void SaveWindowPosition(const QWidget* window) {
    const QRect now = window->geometry();
    SaveFormPosition(window->objectName(), FormGeometry{float(now.top()), float(now.left()),
                                                        float(now.width()), float(now.height())});
}
