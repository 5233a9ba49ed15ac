#include <gtest/gtest.h>

#include "params/NumberFormat.h"

namespace {
struct PatternCase {
    double value;
    const char* pattern;
    const char* expected;
};
}  // namespace

TEST(FormatNumber, Patterns) {
    const PatternCase cases[] = {
        // Rounding: half away from zero on the value as written to 15 digits.
        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {0.125, "0.00", "0.13"},
        {-0.125, "0.00", "-0.13"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.999, "0.00", "1.00"},
        {0.006, "0.00", "0.01"},
        {0.004, "0.00", "0.00"},
        // A negative value shown as zero has no sign.
        {-0.004, "0.00", "0.00"},
        // Optional digits, the point kept without them, missing integer digit.
        {2, "0.##", "2."},
        {2.5, "0.##", "2.5"},
        {1.5, "0.0#", "1.5"},
        {1, "0.0#", "1.0"},
        {0.5, "#.00", ".50"},
        {0, "#", ""},
        {7, "000", "007"},
        {12345, "00", "12345"},
        {1e20, "0", "100000000000000000000"},
        // Literal text around and inside the digits.
        {5, "  00.0", "  05.0"},
        {-5, "  00.0", "-  05.0"},
        {12345, "  00.0", "  12345.0"},
        {3, "\\$0.00", "$3.00"},
        {5, "0 \"mm\"", "5 mm"},
        // Exponent form.
        {1234.5, "0.00E+00", "1.23E+03"},
        {0, "0.00E+00", "0.00E+00"},
        {-0.00123, "0.00E+00", "-1.23E-03"},
        {9.996, "0.00E+00", "1.00E+01"},
        {1234, "0.00E-00", "1.23E03"},
        {0.001234, "0.00E-00", "1.23E-03"},
        {12345, "00.0E+00", "12.3E+03"},
        {1000, "0.##E+00", "1.E+03"},
        {1.5e-120, "0.0e+00", "1.5e-120"},
        // Sections: positive (and zero); negative with its own sign.
        {1.5, "+0.000;-0.000", "+1.500"},
        {-1.5, "+0.000;-0.000", "-1.500"},
        {0, "+0.000;-0.000", "+0.000"},
        {-2, "0.0;(0.0)", "(2.0)"},
        {0, "0.0;-0.0;\"zero\"", "zero"},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.pattern), QString(c.expected))
            << c.value << " with \"" << c.pattern << "\"";
}
