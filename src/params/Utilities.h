#pragma once
// Small helpers the windows and the instrument code share: checking typed
// numbers, asking for a number, number and hexadecimal texts, splitting
// text into words, CSV quoting and float bit patterns. They hold no state.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>
#include <utility>

// --- Typed numbers ---------------------------------------------------------

// Checks a typed entry against [minimum, maximum] and converts it. Returns
// the error flag: false when `result` received the number; true after a
// "Bad Value" (out of range) or "Bad value" (not a number) message, with
// `result` untouched.
bool ValidateNumber(const QString& entry, double& result, double minimum, double maximum,
                    const QString& name, const QString& units);

// Checks a typed whole number (rounded to the nearest integer, halves to
// even) against [minimum, maximum]. On success both `result` and `entry`
// receive it and the function returns true; otherwise a message says why.
bool ValidateInteger(QString& entry, int32_t& result, int32_t minimum, int32_t maximum);

// Asks in an input box until a number within [minimum, maximum] or an empty
// answer is given. The accepted number is taken at single precision. Returns
// false (value unchanged) on an empty answer or Cancel. helpContext 0 = none.
bool AskNumber(const QString& prompt, const QString& title, double& value, double minimum,
               double maximum, int32_t helpContext = 0);

// --- Ranges and arrays -----------------------------------------------------

// True when the value lies between the bounds inclusive, in either order.
bool InRange(double value, double boundA, double boundB);
bool OutOfRange(double value, double boundA, double boundB);

template <typename T>
void SwapValues(T& a, T& b) {
    std::swap(a, b);
}

// Largest (smallest) element. An array of at most one element (upper bound
// 0) counts as holding no data and gives 0.
double MaxOfArray(std::span<const double> values);
double MinOfArray(std::span<const double> values);

// --- Number texts ----------------------------------------------------------

// `decimals` >= 0: exactly that many decimals; < 0: up to -decimals, with
// trailing zeros (and a bare point) dropped. `width` >= 1 pads with blanks
// on the left to that width; `width` < 1 cuts the text to about -width
// digits: -width + 1 characters when the point lies within them, otherwise
// the integer part alone (integer digits are never cut).
QString FormatFixed(double value, int width, int decimals);
// `digits` significant figures (trailing zeros optional when negative),
// switching to exponent form below 0.1 and above the figures available.
QString FormatSignificant(double value, int digits);
// The value written with the digit layout that FormatFixed gives the sample.
QString FormatLike(double value, double sample, int width, int decimals);
// Decimal text of the integer, padded on the left with blanks to the width.
QString FormatRight(int32_t value, int width);
// Upper-case hexadecimal (negative values as 32-bit two's complement),
// padded on the left with "0" to the width, then cut to its first `width`
// characters.
QString HexFixed(int32_t value, int width);
QString Hex4(int32_t value);

// --- Text ------------------------------------------------------------------

// Prepends `pad` until the text is at least `width` long; never shortens.
QString PadLeft(const QString& text, int width, const QString& pad);
// `fill` repeated until the text is at least `length` long.
QString RepeatText(const QString& fill, int length);
// Removes every character of `set` from both ends.
QString TrimSet(const QString& text, const QString& set);

// Words are maximal runs of characters not in `delimiters`; n counts from 1.
int CountWords(const QString& text, const QString& delimiters);
// 1-based position of the n-th word's first character; 0 when there is none.
int WordStart(int n, const QString& text, const QString& delimiters);
// The n-th word; empty when there is none.
QString GetWord(int n, const QString& text, const QString& delimiters);

// Quotes a field for comma-separated output: double quotes are doubled, and
// a field with a comma or a quote is enclosed in quotes. Changes `text` and
// returns it.
QString CsvQuote(QString& text);

// True when `needle` occurs in `haystack` (exact, case-sensitive).
bool IsIn(const QString& needle, const QString& haystack);

// --- Bits and units --------------------------------------------------------

// The value rounded to single precision (beyond the float range: infinity).
float ToSingle(double value);
// The 32 bits of the value as a float, as an integer; and back.
int32_t SingleToBits(double value);
float BitsToSingle(int32_t bits);
// One character per byte (codes 0 to 255), in order.
QString BytesToText(const QByteArray& bytes);

double PoundsToKilograms(double pounds);
