/*
 * Finds the characters the data file's encoding can not take and spells them out for a message.
 * Both functions walk the text one character at a time and count a surrogate pair as one
 * character.
 */
#include "data/FileCharacters.h"

#include <QStringList>

#include "data/DataGlobals.h"
#include "params/TextCodec.h"

namespace {

bool UndefinedInWindows1252(QChar c) {
    switch (c.unicode()) {
        case 0x81:
        case 0x8D:
        case 0x8F:
        case 0x90:
        case 0x9D:
            return true;
        default:
            return false;
    }
}

// The length of the character at `i`: 2 for a surrogate pair.
qsizetype CharacterWidth(const QString& text, qsizetype i) {
    // A high surrogate at the end, or one not followed by a low surrogate, counts as one
    // character, so the walk never reads past the text.
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                            : 1;
}

}  // namespace

QString CharactersTheDataFileRefuses(const QString& text) {
    const QString notHeld = CharactersNotHeld(text, Data.Encoding);
    const bool windows1252 = Data.Encoding == FileEncoding::Windows1252;
    QString refused;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = CharacterWidth(text, i);
        const QStringView character = QStringView(text).sliced(i, width);
        const bool undefined = windows1252 && width == 1 && UndefinedInWindows1252(text[i]);
        if ((undefined || notHeld.contains(character)) && !refused.contains(character))
            refused += character;
        i += width;
    }
    return refused;
}

QString CharactersForMessage(const QString& characters) {
    QString visible;
    QStringList codes;
    for (qsizetype i = 0; i < characters.size();) {
        const qsizetype width = CharacterWidth(characters, i);
        const char32_t code = width == 2 ? QChar::surrogateToUcs4(characters[i], characters[i + 1])
                                         : characters[i].unicode();
        const QChar::Category category = QChar::category(code);
        const bool invisible = category == QChar::Other_Control ||
                               category == QChar::Other_Format ||
                               category == QChar::Other_Surrogate ||
                               category == QChar::Other_NotAssigned;
        if (invisible)
            codes << QStringLiteral("U+%1").arg(uint(code), 4, 16, QChar(u'0')).toUpper();
        else
            visible += characters.sliced(i, width);
        i += width;
    }
    // The visible characters lead as one word: "é", U+0081 and "x" give "éx U+0081".
    if (!visible.isEmpty())
        codes.prepend(visible);
    return codes.join(u' ');
}
