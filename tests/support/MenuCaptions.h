#pragma once
// A menu's item captions in order, "-" for a separator.

#include <QAction>
#include <QMenu>
#include <QStringList>

inline QStringList Captions(const QMenu* menu) {
    QStringList captions;
    for (const QAction* action : menu->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}
