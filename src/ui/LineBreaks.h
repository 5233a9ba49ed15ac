#pragma once
// The program's texts break lines with CR LF or a bare CR; Qt's labels and
// text boxes want LF.

#include <QString>

inline QString WithLineBreaks(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
