#pragma once
// Which characters a text for the data file may hold, and how the person is
// shown the ones it may not.

#include <QString>

// The characters of `text` that must not go into the data file, each once,
// in order of appearance: those its encoding can not hold, and in a
// Windows-1252 file also the five code points the code page leaves
// undefined (U+0081, U+008D, U+008F, U+0090, U+009D). Written as their raw
// bytes, those would make strict readers of the code page refuse the whole
// file. Empty when the text may go in as it is.
QString CharactersTheDataFileRefuses(const QString& text);

// The characters for a message: visible ones as they are, side by side;
// invisible ones (controls, formatting marks) by their code, such as U+0081,
// after them.
QString CharactersForMessage(const QString& characters);
