#pragma once
// Formatting a number with a picture pattern of the kind the program's
// number texts have always been written with: "0.00", "0.##", "0.00E+00",
// "  00.0", "+0.000;-0.000".
//
//   0      a digit, shown as 0 when there is none
//   #      a digit, left out when there is none (leading integer zeros,
//          trailing decimal zeros)
//   .      the decimal point (always a point; the point stays even when no
//          decimal digit follows it: "0.##" of 2 is "2.")
//   E+ E-  exponent form; E+ always shows the exponent's sign, E- only "-".
//          The digit placeholders after it give the exponent's least digits.
//   ;      separates the pattern for positive (and zero) values from the one
//          for negative values, which then supplies its own sign
//   \x "…" a literal character or text; any other character is literal too.
//
// No digit grouping. Extra integer digits go before the first integer
// placeholder. The value is first taken to 15 significant decimal digits
// (as the number would be written) and then rounded half away from zero, so
// 2.675 with "0.00" gives "2.68" and -0.125 gives "-0.13". A negative value
// that rounds to all zeros loses its minus sign ("0.00", not "-0.00").

#include <QString>

QString FormatNumber(double value, const QString& pattern);
