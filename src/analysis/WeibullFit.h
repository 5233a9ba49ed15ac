#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Analysis {

// A figure that may be missing: either a value or the reason there is none,
// so a caller can print the reason where the number would stand.
struct Figure {
    std::optional<double> value;
    std::string reason;

    static Figure Of(double v) { return {v, {}}; }
    static Figure Missing(std::string why) { return {std::nullopt, std::move(why)}; }
};

// An estimate with its two-sided confidence bounds; a bound that the
// likelihood never reaches is missing with its reason.
struct BoundedEstimate {
    double value = 0;
    Figure lower;
    Figure upper;
};

struct MedianRankFit {
    double shape = 0;
    double scale = 0;
    double r2 = 0;
};

// The two-parameter Weibull distribution F(x) = 1 - exp(-(x/scale)^shape)
// fitted to one group of failure stresses (or strains).
struct WeibullFit {
    double confidence = 0.95;
    BoundedEstimate shape;   // m, maximum likelihood
    BoundedEstimate scale;   // sigma0, maximum likelihood
    MedianRankFit medianRank;
    BoundedEstimate b1;      // value at 1 % failure probability
    BoundedEstimate b10;     // value at 10 % failure probability
    double logLikelihood = 0;
};

// Either the fit, or why the values cannot be fitted (never NaN).
struct WeibullResult {
    std::optional<WeibullFit> fit;
    std::string reason;
};

// Maximum-likelihood shape and scale with profile-likelihood-ratio bounds at
// `confidence` (two-sided, chi-squared with one degree of freedom), the
// median-rank regression with Benard's ranks, and the 1 % and 10 % quantiles
// with their profile bounds.
WeibullResult FitWeibull(std::span<const double> values, double confidence = 0.95);

// The maximum-likelihood value at each failure probability (0 < p < 1) with
// its profile-likelihood bounds at `confidence`, as the 1 % and 10 % values
// of FitWeibull; empty when the values cannot be fitted.
std::vector<BoundedEstimate> WeibullQuantiles(std::span<const double> values,
                                              std::span<const double> probabilities,
                                              double confidence = 0.95);

// Why `values` cannot be fitted, or an empty string when they can.
std::string WhyNotFittable(std::span<const double> values);

// Benard's approximation of the median rank of the i-th of n ordered values
// (i from 1).
double BenardRank(size_t i, size_t n);

}  // namespace Analysis
