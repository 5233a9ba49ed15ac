/*
 * FormatNumber chooses a section of the pattern by the value's sign, Parse turns it into a
 * Picture, and FormatMagnitude renders the absolute value into it, with the minus sign added last.
 * Decimal holds the value as 15 digits and a power of ten; after rounding to the places the
 * picture asks for, the digits are split into integer and fraction parts, or scaled to an
 * exponent, and placed among the literals.
 */
#include "params/NumberFormat.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Only Literal tokens use text, which may hold a whole quoted run; Zero and Hash are the 0 and #
// placeholders.
struct Token {
    enum Kind { Zero, Hash, Literal } kind;
    QString text;  // literal text
    bool IsDigit() const { return kind != Literal; }
};

// Tokens before the point go to integer, those after it to fraction, and those after an exponent
// to suffix, as literals; exponentDigits counts only the 0s after E, so a # there pads nothing.
struct Picture {
    std::vector<Token> integer;
    bool hasPoint = false;
    std::vector<Token> fraction;
    bool hasExponent = false;
    QChar exponentLetter;
    bool exponentSignAlways = false;
    int exponentDigits = 0;
    std::vector<Token> suffix;
};

// Splits at ";" outside quotes and escapes.
QStringList Sections(const QString& pattern) {
    // Beginning with one empty section means even an empty pattern gives sections[0]. Escapes keep
    // their backslash for Parse, and an escaped quote does not toggle quoting.
    QStringList sections(QString{});
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            sections.back() += c;
            sections.back() += pattern[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted) {
            sections.append(QString{});
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

Picture Parse(const QString& section) {
    enum { Integer, Fraction, Exponent, Suffix } part = Integer;
    Picture picture;
    auto tokens = [&]() -> std::vector<Token>& {
        return part == Integer    ? picture.integer
               : part == Fraction ? picture.fraction
                                  : picture.suffix;
    };
    auto literal = [&](const QString& text) {
        if (part == Exponent)
            part = Suffix;
        tokens().push_back({Token::Literal, text});
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == '\\' && i + 1 < section.size()) {
            literal(QString(section[++i]));
        } else if (c == '"') {
            const qsizetype end = section.indexOf('"', i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            literal(section.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (part == Exponent && (c == '0' || c == '#')) {
            if (c == '0')
                ++picture.exponentDigits;
        } else if ((part == Integer || part == Fraction) && (c == '0' || c == '#')) {
            tokens().push_back({c == '0' ? Token::Zero : Token::Hash, {}});
        } else if (part == Integer && c == '.') {
            picture.hasPoint = true;
            part = Fraction;
        } else if ((part == Integer || part == Fraction) && (c == 'E' || c == 'e') &&
                   i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-')) {
            // E or e starts the exponent only when + or - follows at once; otherwise it is
            // literal, like a second point.
            picture.hasExponent = true;
            picture.exponentLetter = c;
            picture.exponentSignAlways = section[++i] == '+';
            part = Exponent;
        } else {
            literal(QString(c));
        }
    }
    return picture;
}

int CountDigits(const std::vector<Token>& tokens) {
    int n = 0;
    for (const Token& t : tokens) n += t.IsDigit();
    return n;
}

// A non-negative value as decimal digits d0 d1 d2 ... meaning d0.d1d2... x 10^exp.
struct Decimal {
    std::string digits;
    int exp = 0;

    static Decimal Of(double magnitude) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
        Decimal d;
        // %.14e writes one digit, a point, 14 digits, then e at index 16, so the point is skipped
        // and atoi reads the signed exponent from index 17; 2.675 gives 267500000000000 with exp
        // 0.
        d.digits = std::string(1, buffer[0]) + std::string(buffer + 2, 14);
        d.exp = std::atoi(buffer + 17);
        if (IsZeroText(d.digits))
            d.exp = 0;
        return d;
    }
    static bool IsZeroText(const std::string& digits) {
        return digits.find_first_not_of('0') == std::string::npos;
    }
    bool IsZero() const { return IsZeroText(digits); }

    // Keeps the first `keep` digits, rounding half away from zero.
    void Round(int keep) {
        // A negative count drops every digit, as for 0.0004 with 0.00 (exp -4, keep -1), which
        // then reads as all zeros.
        if (keep >= int(digits.size())) {
            digits.resize(std::max(keep, 0), '0');
            return;
        }
        if (keep < 0) {
            digits.clear();
            return;
        }
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (!up)
            return;
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            // A carry through all nines adds a leading 1 and raises exp: 9.96 kept to two digits
            // goes 99, 00, 10 with exp 1. With keep 0 the list is empty, so 0.06 with 0.0 becomes
            // 1 at 10^-1.
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            if (keep == 0)
                digits = "1";
            ++exp;
        }
    }
    // The digit of weight 10^w.
    char At(int w) const {
        const int index = exp - w;
        return index >= 0 && index < int(digits.size()) ? digits[index] : '0';
    }
};

QString StripLeadingZeros(const std::string& digits) {
    const auto first = digits.find_first_not_of('0');
    return first == std::string::npos ? QString() : QString::fromLatin1(digits.substr(first));
}

// Integer digits into the integer placeholders, right to left; digits beyond
// the placeholders go before the first one.
QString FillInteger(const std::vector<Token>& tokens, const QString& digits) {
    // Without placeholders the digits follow all literals; otherwise the leftmost placeholder
    // takes every digit left over, so 12345 into 00 stays 12345 and 7 into 000 gives 007.
    const int placeholders = CountDigits(tokens);
    if (placeholders == 0) {
        QString out;
        for (const Token& t : tokens) out += t.text;
        return out + digits;
    }
    QString out;
    qsizetype next = digits.size() - 1;
    int seen = 0;
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        if (!it->IsDigit()) {
            out.prepend(it->text);
            continue;
        }
        ++seen;
        if (seen == placeholders && next >= 0) {
            out.prepend(digits.left(next + 1));
            next = -1;
        } else if (next >= 0) {
            out.prepend(digits[next--]);
        } else if (it->kind == Token::Zero) {
            out.prepend('0');
        }
    }
    return out;
}

// Decimal digits into the fraction placeholders; trailing zeros under "#"
// are left out.
QString FillFraction(const std::vector<Token>& tokens, const QString& digits) {
    // Trailing # placeholders whose digit is 0 are hidden, stopping at a 0 placeholder or a
    // nonzero digit: fraction 50 shows 5 in 0.0# but 50 in 0.#0.
    std::vector<bool> shown(tokens.size(), true);
    qsizetype d = digits.size();
    for (qsizetype i = qsizetype(tokens.size()) - 1; i >= 0; --i) {
        if (!tokens[i].IsDigit())
            continue;
        --d;
        if (tokens[i].kind != Token::Hash || digits[d] != '0')
            break;
        shown[i] = false;
    }
    QString out;
    qsizetype next = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].IsDigit()) {
            out += tokens[i].text;
        } else {
            const QChar digit = digits[next++];
            if (shown[i])
                out += digit;
        }
    }
    return out;
}

QString ExponentText(const Picture& picture, int exponent) {
    QString out(picture.exponentLetter);
    if (exponent < 0)
        out += '-';
    else if (picture.exponentSignAlways)
        out += '+';
    // Padded, never cut: -5 with E+00 gives E-05.
    return out + QString::number(std::abs(exponent)).rightJustified(picture.exponentDigits, '0');
}

QString Literals(const std::vector<Token>& tokens) {
    QString out;
    for (const Token& t : tokens)
        if (!t.IsDigit())
            out += t.text;
    return out;
}

// Formats the magnitude; `isZero` tells whether the shown digits are all 0.
QString FormatMagnitude(double magnitude, const Picture& picture, bool& isZero) {
    const int fractionDigits = CountDigits(picture.fraction);
    Decimal d = Decimal::Of(magnitude);
    std::string integer, fraction;
    int exponent = 0;
    if (picture.hasExponent) {
        // At least one integer digit is kept even with no placeholder; 12345 with 0.00E+00 rounds
        // to 123 with exp 4, giving 1.23E+04.
        const int integerDigits = std::max(CountDigits(picture.integer), 1);
        d.Round(integerDigits + fractionDigits);
        integer = d.digits.substr(0, integerDigits);
        fraction = d.digits.substr(integerDigits);
        exponent = d.IsZero() ? 0 : d.exp - (integerDigits - 1);
    } else {
        // Keeps digits down to 10^-fractionDigits: for -0.125 with 0.00, exp -1 keeps two digits
        // and the third, 5, rounds 12 to 13; no integer digit exists, so the 0 placeholder
        // supplies the 0 of 0.13.
        d.Round(d.exp + fractionDigits + 1);
        for (int w = d.exp; w >= 0; --w) integer += d.At(w);
        for (int w = -1; w >= -fractionDigits; --w) fraction += d.At(w);
    }
    isZero = Decimal::IsZeroText(integer) && Decimal::IsZeroText(fraction);
    QString out = FillInteger(picture.integer, StripLeadingZeros(integer));
    if (picture.hasPoint)
        out += '.' + FillFraction(picture.fraction, QString::fromLatin1(fraction));
    if (picture.hasExponent)
        out += ExponentText(picture, exponent);
    return out + Literals(picture.suffix);
}

}  // namespace

QString FormatNumber(double value, const QString& pattern) {
    if (!std::isfinite(value))
        return QString::number(value);
    const QStringList sections = Sections(pattern);
    const bool negative = value < 0;
    // A negative section writes its own sign; an empty one falls back to the first.
    QString section = sections[0];
    bool ownSign = false;
    // An absent or empty negative section falls back to sections[0]; the zero section is used only
    // for an exact zero, so a negative value that rounds to zero still uses the negative section.
    if (negative && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        ownSign = true;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    bool isZero = false;
    const QString text = FormatMagnitude(std::fabs(value), Parse(section), isZero);
    // -0.0 is not below zero, so it never gets a sign and may take the zero section.
    return negative && !ownSign && !isZero ? '-' + text : text;
}
