#pragma once
// The data file's text on disk: 8-bit Windows-1252 as the files have always
// been written and as spreadsheet programs expect, or UTF-8 for a file that
// another program wrote so. Each line is read in the encoding it is in, so
// a file that already mixes the two reads correctly; a file is written in
// the encoding it has. Inside the program text is UTF-16.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>

enum class FileEncoding { Windows1252, Utf8 };

// Appends `text` in Windows-1252; a character the code page lacks becomes "?".
void AppendWindows1252(QStringView text, QByteArray& out);
QByteArray ToWindows1252(QStringView text);
// Appends `text` in the encoding.
void AppendEncoded(QStringView text, FileEncoding encoding, QByteArray& out);
// The characters of `text` that the encoding cannot hold, each once, in
// order of appearance; empty when it holds them all.
QString CharactersNotHeld(QStringView text, FileEncoding encoding);

// How a line's bytes were read: plain ASCII tells nothing of the file's
// encoding; the others say which encoding the line is in.
enum class LineKind { Ascii, Utf8, Windows1252 };

// One line of a file as UTF-8: the bytes themselves when they already are
// (plain ASCII, or valid UTF-8), otherwise read as Windows-1252 and
// converted into `scratch`. A NUL byte, which has no place in a text file,
// becomes U+FFFD so that it cannot end a cell early.
QByteArrayView LineAsUtf8(QByteArrayView bytes, QByteArray& scratch, LineKind* kind = nullptr);

// Checks a file piece by piece: feed it every byte in order, then ask.
class Utf8Check {
public:
    void Feed(QByteArrayView bytes);
    // True when every byte fed so far forms valid UTF-8 (a sequence still open
    // at the end counts as invalid).
    bool Valid() const { return valid_ && pending_ == 0; }

private:
    bool valid_ = true;
    int pending_ = 0;         // continuation bytes still expected
    unsigned char lead_ = 0;  // lead byte of the open sequence
    uint32_t code_ = 0;
};
