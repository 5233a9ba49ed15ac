/*
 * Stateless helpers shared by the windows and the instrument code. The checks on typed numbers
 * report through MsgBox and return flags of opposite sense: ValidateNumber returns true on an
 * error, ValidateInteger returns true on success. AskNumber loops over Svc().dialogs->InputBox
 * until an acceptable or empty answer. The number texts build a pattern string for FormatNumber.
 * The word helpers all share WordIndex's definition of where a word starts.
 */
#include "params/Utilities.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "seams/Services.h"
#include "params/NumberFormat.h"
#include "params/NumberText.h"

// IsNumeric both tests and parses the entry. The bounds are inclusive. On either failure `result`
// is left as it was.
bool ValidateNumber(const QString& entry, double& result, double minimum, double maximum,
                    const QString& name, const QString& units) {
    double number = 0;
    if (!IsNumeric(entry, &number)) {
        MsgBox(name + " must be a number", Mb::Critical, "Bad value");
        return true;
    }
    if (number < minimum || number > maximum) {
        MsgBox(name + " is outside the range " + NumberText(minimum) + " to " +
                   NumberText(maximum) + " " + units,
               Mb::Critical, "Bad Value");
        return true;
    }
    result = number;
    return false;
}

// minimum > maximum rejects every entry. For example, "2.5" becomes 2 and "3.5" becomes 4 under
// the default rounding mode, and `entry` is rewritten to that whole number.
bool ValidateInteger(QString& entry, int32_t& result, int32_t minimum, int32_t maximum) {
    double number = 0;
    if (!IsNumeric(entry, &number)) {
        MsgBox("bad value", Mb::Exclamation);
        return false;
    }
    // Halves round to even, as the conversion to a whole number always has.
    const double rounded = std::nearbyint(number);
    // The range test comes before the conversion, because converting a double outside the int32
    // range to int32_t is undefined.
    const bool fits = rounded >= std::numeric_limits<int32_t>::min() &&
                      rounded <= std::numeric_limits<int32_t>::max();
    const auto n = fits ? int32_t(rounded) : int32_t(0);
    // !fits is tested first, so the placeholder 0 is never compared as if it were the entry.
    if (!fits || n < minimum || n > maximum || minimum > maximum) {
        MsgBox("Value out of range " + QString::number(minimum) + " to " + QString::number(maximum),
               Mb::Exclamation);
        return false;
    }
    result = n;
    // Writes back the normalised text, so "7.0" is shown as "7".
    entry = QString::number(n);
    return true;
}

// `value` supplies the default text, and it changes only when a number is accepted. The loop ends
// only on an accepted number or an empty answer.
bool AskNumber(const QString& prompt, const QString& title, double& value, double minimum,
               double maximum, int32_t helpContext) {
    for (;;) {
        const QString answer =
            Svc().dialogs->InputBox(prompt, title, NumberText(value), helpContext);
        // An empty answer, which Cancel also produces, ends the loop.
        if (answer.isEmpty())
            return false;
        double number = 0;
        if (!IsNumeric(answer, &number)) {
            MsgBox("Non numeric value - please try again");
            continue;
        }
        // The answer is kept in single precision, so it is compared in single
        // precision too: an answer equal to a bound (0.01) is that bound. One
        // beyond the single range cannot be kept at all.
        const float single = ToSingle(number);
        // ToSingle maps anything past the float range to infinity, so for example 1e39 is refused.
        // A NaN also fails isfinite.
        if (std::isfinite(single) && single >= ToSingle(minimum) && single <= ToSingle(maximum)) {
            value = single;
            return true;
        }
        MsgBox("Value outside range of " + NumberText(minimum) + " to " + NumberText(maximum));
    }
}

// NaN fails both comparisons, so it is never in range and OutOfRange reports it.
bool InRange(double value, double boundA, double boundB) {
    // For example, InRange(5, 10, 0) is true after the swap.
    if (boundA > boundB)
        SwapValues(boundA, boundB);
    return boundA <= value && value <= boundB;
}

bool OutOfRange(double value, double boundA, double boundB) {
    return !InRange(value, boundA, boundB);
}

// An array with no data (the old one-based arrays' bare element 0) gives 0.
double MaxOfArray(std::span<const double> values) {
    // Without this check, max_element on an empty span would return end(), and dereferencing it
    // would be undefined.
    if (values.empty())
        return 0;
    return *std::max_element(values.begin(), values.end());
}

// An array with no data (the old one-based arrays' bare element 0) gives 0.
double MinOfArray(std::span<const double> values) {
    if (values.empty())
        return 0;
    return *std::min_element(values.begin(), values.end());
}

// decimals 2 gives the pattern "0.00"; decimals -3 gives "0.###"; decimals 0 gives "0".
QString FormatFixed(double value, int width, int decimals) {
    const QChar fill = decimals >= 0 ? '0' : '#';
    const QString pattern =
        decimals == 0 ? QStringLiteral("0") : "0." + QString(std::abs(decimals), fill);
    QString text = FormatNumber(value, pattern);
    // Drops a point left with no digits after it.
    if (text.endsWith('.'))
        text.chop(1);
    if (width >= 1)
        return text.rightJustified(width, ' ');
    // For example, width -4 with "12.345" has point 3 and keep 4, so left(5) gives "12.34". With
    // "12345.6" the point is at 6, beyond keep, so the result is "12345".
    const qsizetype keep = -qsizetype(width);
    const qsizetype point = text.indexOf('.') + 1;  // 1-based, 0 when none
    // A text without a point is all integer digits; cutting it would change
    // the number, so it stays whole.
    if (point == 0)
        return text;
    return point <= keep ? text.left(keep + 1) : text.left(point - 1);
}

// For example, 123.456 with 5 digits has m = 3, giving "0.00" and two decimals. 0.05 with 3 digits
// gives "0.00E+00". 123456 with 3 digits has m = 6 > 3, so it also takes the exponent form. 0
// falls below 0.1 and so takes the exponent form.
QString FormatSignificant(double value, int digits) {
    // Infinity and NaN have no digits to count.
    if (!std::isfinite(value))
        return FormatNumber(value, QStringLiteral("0"));
    const double a = std::fabs(value);
    const int n = std::abs(digits);
    int decimals = 0;
    bool exponent = false;
    if (a < 0.1) {
        decimals = n - 1;
        exponent = true;
    } else if (a < 1) {
        decimals = n;
    } else {
        // m is the count of integer digits: int(log10(123.456) + 1) = 3.
        const int m = int(std::log10(a) + 1);
        if (m > n) {
            decimals = n - 1;
            exponent = true;
        } else {
            decimals = m < n ? n - m : 0;
        }
    }
    // A negative `digits` uses '#' so that trailing zeros are optional.
    QString pattern =
        decimals >= 1 ? "0." + QString(decimals, digits < 0 ? '#' : '0') : QStringLiteral("0");
    if (exponent)
        pattern += "E+00";
    return FormatNumber(value, pattern);
}

// For example, FormatFixed(12.5, 1, 2) gives "12.50", which becomes "00.00" and then "0.00".
// Blanks from a width above the text length stay in the pattern.
QString FormatLike(double value, double sample, int width, int decimals) {
    QString pattern = FormatFixed(sample, width, decimals);
    pattern.remove('-');
    for (QChar& c : pattern)
        if (c >= '1' && c <= '9')
            c = '0';
    while (pattern.startsWith("00")) pattern.remove(0, 1);
    // Leading "00" runs are cut to a single 0, so only the decimal layout of the sample survives.
    return FormatNumber(value, pattern);
}

QString FormatRight(int32_t value, int width) {
    return PadLeft(QString::number(value), width, " ");
}

// The unsigned cast gives the two's-complement digits, so -1 gives "FFFFFFFF". Width 4 then keeps
// "FFFF", because the cut keeps the leftmost characters.
QString HexFixed(int32_t value, int width) {
    const QString hex = QString::number(uint32_t(value), 16).toUpper();
    // QString::left returns the whole text for a negative count. The max makes a width of 0 or
    // less give an empty text instead.
    return PadLeft(hex, width, "0").left(std::max(width, 0));
}

QString Hex4(int32_t value) {
    return HexFixed(value, 4);
}

QString PadLeft(const QString& text, int width, const QString& pad) {
    QString out = text;
    // An empty pad would never lengthen the text, so the loop would not end. A longer pad can
    // overshoot: "7" with width 4 and pad "ab" gives "abab7".
    if (pad.isEmpty())
        return out;
    while (out.size() < width) out.prepend(pad);
    return out;
}

// An empty fill returns an empty text, which avoids an endless loop. A multi-character fill can
// overshoot `length`.
QString RepeatText(const QString& fill, int length) {
    QString out;
    if (fill.isEmpty())
        return out;
    while (out.size() < length) out += fill;
    return out;
}

// Both loops stop at `first`, so a text made entirely of `set` gives an empty text.
QString TrimSet(const QString& text, const QString& set) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && set.contains(text[first])) ++first;
    while (last > first && set.contains(text[last - 1])) --last;
    return text.mid(first, last - first);
}

namespace {
// 0-based start of the n-th word, -1 when there are fewer words.
qsizetype WordIndex(int n, const QString& text, const QString& delimiters) {
    // n of 0 or less never matches, because count reaches 1 on the first word, so the result is
    // -1.
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool starts =
            !delimiters.contains(text[i]) && (i == 0 || delimiters.contains(text[i - 1]));
        if (starts && ++count == n)
            return i;
    }
    return -1;
}
}  // namespace

// One pass over the text: a word starts wherever a non-delimiter follows a
// delimiter or the start.
int CountWords(const QString& text, const QString& delimiters) {
    // For example, "a,,b" with "," counts 2. Runs of delimiters and leading or trailing ones add
    // no words.
    int count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool delimiter = delimiters.contains(c);
        if (!delimiter && !inWord)
            ++count;
        inWord = !delimiter;
    }
    return count;
}

int WordStart(int n, const QString& text, const QString& delimiters) {
    // The -1 for "none" becomes 0, and a found index becomes 1-based.
    return int(WordIndex(n, text, delimiters) + 1);
}

// The word runs from its start to the next delimiter or the end of the text.
QString GetWord(int n, const QString& text, const QString& delimiters) {
    const qsizetype start = WordIndex(n, text, delimiters);
    if (start < 0)
        return QString();
    qsizetype end = start;
    while (end < text.size() && !delimiters.contains(text[end])) ++end;
    return text.mid(start, end - start);
}

// For example, say "hi" becomes "say ""hi""" and is then enclosed in quotes. A field with neither
// a quote nor a comma is returned unchanged.
QString CsvQuote(QString& text) {
    const bool hadQuote = text.contains('"');
    if (hadQuote)
        text.replace("\"", "\"\"");
    // hadQuote is taken before doubling, and it decides the enclosing together with the comma
    // test.
    if (hadQuote || text.contains(','))
        text = '"' + text + '"';
    return text;
}

bool IsIn(const QString& needle, const QString& haystack) {
    return haystack.contains(needle, Qt::CaseSensitive);
}

// Converting a double beyond the float range to float is undefined, so such values are clamped to
// infinity first. A NaN passes through unchanged.
float ToSingle(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    if (value > largest)
        return std::numeric_limits<float>::infinity();
    if (value < -largest)
        return -std::numeric_limits<float>::infinity();
    return float(value);
}

// The bits are those of the value after ToSingle rounds it.
int32_t SingleToBits(double value) {
    return std::bit_cast<int32_t>(ToSingle(value));
}

float BitsToSingle(int32_t bits) {
    return std::bit_cast<float>(bits);
}

// Latin-1 decoding maps each byte to the code point of the same number.
QString BytesToText(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

double PoundsToKilograms(double pounds) {
    return pounds * 0.453;
}
