#pragma once
// The data file's text on disk: 8-bit Windows-1252 as the files have always
// been written and as spreadsheet programs expect; files that are valid
// UTF-8 as a whole are read as UTF-8. Inside the program text is UTF-16.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>

// Appends `text` in Windows-1252; a character the code page lacks becomes "?".
void AppendWindows1252(QStringView text, QByteArray& out);
QByteArray ToWindows1252(QStringView text);

// One line of a file as UTF-8: the bytes themselves when they already are
// (plain ASCII, or a UTF-8 file), otherwise converted into `scratch`. A NUL
// byte, which has no place in a text file, becomes U+FFFD so that it cannot
// end a cell early.
QByteArrayView LineAsUtf8(QByteArrayView bytes, bool utf8, QByteArray& scratch);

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
