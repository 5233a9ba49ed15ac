/*
 * GoogleTest picks these PrintTo overloads by argument type, quoting each string on one line and
 * listing list items in brackets.
 */
#pragma once
// Shows Qt texts readably in test failure messages.

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    QString shown = text;
    shown.replace("\r", "\\r").replace("\n", "\\n");
    *out << '"' << shown.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[';
    // Every item is followed by a comma, the last one too: ["a", "b", ].
    for (const QString& item : list) {
        PrintTo(item, out);
        *out << ", ";
    }
    *out << ']';
}
