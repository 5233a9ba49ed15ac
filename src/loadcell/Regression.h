#pragma once
// Straight-line least squares, y = m·x + c, with optional weights: the slope
// and intercept with their standard errors and the further statistics the
// calibration windows show, each under its fixed name.
//
// A result that cannot be computed stays "--". The fit runs its steps in
// order and stops at the first arithmetic failure (a division by zero, the
// root of a negative number, a value that is not finite): everything
// computed before it stands, everything after it stays "--", and no report
// is shown. Nothing is raised to the caller.

#include <QString>
#include <array>
#include <optional>
#include <span>

namespace Math {

inline constexpr int kResultCount = 12;

// Positions of the results (1-based, as the names table numbers them).
namespace Fit {
inline constexpr int m = 1;
inline constexpr int delm = 2;
inline constexpr int c = 3;
inline constexpr int delc = 4;
inline constexpr int b = 5;
inline constexpr int delb = 6;
inline constexpr int xbar = 7;
inline constexpr int resid = 8;
inline constexpr int gamma = 9;
inline constexpr int Xsos = 10;
inline constexpr int MSE = 11;
inline constexpr int N = 12;
}  // namespace Fit

struct RegressionResults {
    // Index 0 is unused; an empty value is a result that stayed "--".
    std::array<std::optional<double>, kResultCount + 1> values;
    std::array<QString, kResultCount + 1> names;
    int count = 0;
    bool weighted = false;  // the weights were used

    bool Has(int index) const { return values[index].has_value(); }
    double Value(int index) const { return *values[index]; }
    // The result as the program writes it: its plain number, or "--".
    QString Text(int index) const;
};

// Fits the points (x[i], y[i]); with `weighted` and every sigma non-zero each
// point weighs 1/sigma². `x`, `y` and `sigma` hold the same number of points
// (`sigma` may be empty when not weighted). With `report`, the results of a
// fit that ran to its end are shown in a message box.
RegressionResults Regression(std::span<const double> x, std::span<const double> y,
                             std::span<const double> sigma, bool weighted, bool report = false);

// The message the report shows.
QString RegressionReport(const RegressionResults& results);

}  // namespace Math
