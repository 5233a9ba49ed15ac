#pragma once
// Numbers as the program writes them in settings and messages, and the test
// of whether a typed text is a number.

#include <QString>

// Shortest decimal text that reads back as the same value, without an
// exponent ("0.00005", "2000", "-1.5").
QString NumberText(double value);
// The same for a single-precision value: shortest text of the float itself.
QString FloatText(float value);

// True when the text (blanks around it allowed) is a finite number; the value
// goes to `out` when given.
bool IsNumeric(const QString& text, double* out = nullptr);
