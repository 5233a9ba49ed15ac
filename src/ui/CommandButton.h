#pragma once
// A dialog's command button: named for tests and help, with its tool tip,
// and never taking Enter from the window's default button.

#include <QPushButton>

inline QPushButton* MakeCommandButton(QWidget* parent, const QString& name, const QString& caption,
                                      const QString& toolTip = QString()) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setAutoDefault(false);
    return button;
}
