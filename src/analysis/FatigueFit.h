#pragma once
// The dynamic-fatigue parameter n_d from the strength at several set rates:
// least-squares lines of ln(value) on ln(rate) and the pooled Weibull fit
// whose scale follows a power of the rate.

#include <optional>
#include <span>
#include <vector>

#include "analysis/StrengthAnalysis.h"

namespace Analysis {

// A least-squares line y = intercept + slope x with the standard error of the slope.
struct LineFit {
    double slope = 0, intercept = 0, slopeStandardError = 0;
    size_t points = 0;
};
// Needs two distinct x; the standard error needs three points (0 otherwise).
std::optional<LineFit> FitLine(std::span<const double> x, std::span<const double> y);

// Every value Weibull with one shape m and the scale exp(a + b ln(rate)) of
// its group, by maximum likelihood over (m, a, b); b's bounds where the
// profile likelihood falls by half the chi-squared quantile (one degree of
// freedom) at `confidence`.
struct PooledWeibull {
    double shape = 0, a = 0, b = 0, logLikelihood = 0;
    Figure bLower, bUpper;
};
// `values[j]` are the positive values at rate `rates[j]`; at least two
// distinct rates. Empty when the likelihood has no maximum.
std::optional<PooledWeibull> FitPooledWeibull(const std::vector<std::vector<double>>& values,
                                              std::span<const double> rates, double confidence);

// n_d over the set-rate groups of `rows` (whatever grouping the table
// shows), the rows' values being the quantity analysed.
FatigueResult AnalyseFatigue(FileLayout layout, const std::vector<const StrengthRow*>& rows,
                             Quantity quantity, double confidence);

}  // namespace Analysis
