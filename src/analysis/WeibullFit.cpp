#include "analysis/WeibullFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <utility>
#include <vector>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/special_functions/lambert_w.hpp>
#include <boost/math/tools/minima.hpp>
#include <boost/math/tools/roots.hpp>

namespace Analysis {

namespace {

// The values as logarithms about their geometric mean: the likelihood then
// stays well inside the range of a double for any unit of stress, and the
// sum of the logarithms is zero, which drops a term from every formula.
struct LogSample {
    std::vector<double> t;  // ln(x / geometric mean)
    double logRef = 0;      // ln(geometric mean)
    double tMax = 0;
    double n = 0;
};

LogSample MakeLogSample(std::span<const double> values) {
    LogSample s;
    s.n = static_cast<double>(values.size());
    s.t.reserve(values.size());
    for (double v : values) s.t.push_back(std::log(v));
    s.logRef = std::accumulate(s.t.begin(), s.t.end(), 0.0) / s.n;
    for (double& t : s.t) t -= s.logRef;
    s.tMax = *std::max_element(s.t.begin(), s.t.end());
    return s;
}

// ln(sum of exp(m t_i)) without overflow.
double LogSumExp(const LogSample& s, double m) {
    double sum = 0;
    for (double t : s.t) sum += std::exp(m * (t - s.tMax));
    return m * s.tMax + std::log(sum);
}

// The log-likelihood with the scale at its best for shape m (in the units
// of the log sample): N ln m - N ln(mean u^m) - N.
double ShapeProfile(const LogSample& s, double m) {
    return s.n * std::log(m) - s.n * (LogSumExp(s, m) - std::log(s.n)) - s.n;
}

// The maximum-likelihood equation for the shape, increasing in m:
// sum(u^m ln u) / sum(u^m) - 1/m - mean(ln u), the last term zero here.
double ShapeEquation(const LogSample& s, double m) {
    double weighted = 0, sum = 0;
    for (double t : s.t) {
        const double w = std::exp(m * (t - s.tMax));
        weighted += w * t;
        sum += w;
    }
    return weighted / sum - 1 / m;
}

// Stops a bracketing solver once the bracket is this narrow in absolute
// terms; every bracket below is on a logarithm, so this is relative.
struct LogTolerance {
    bool operator()(double a, double b) const { return std::fabs(a - b) <= 1e-13; }
};

constexpr int kMaxExpansions = 60;
constexpr std::uintmax_t kMaxIterations = 200;

// A bracket [ln lo, ln hi] of the root of an increasing function of ln m,
// found by expanding outward from `guess`; nullopt when it never changes sign.
template <typename F>
std::optional<std::pair<double, double>> IncreasingBracketOfLog(F f, double guess) {
    double lo = guess - 1, hi = guess + 1;
    for (int i = 0; f(lo) > 0; ++i) {
        if (i == kMaxExpansions)
            return std::nullopt;
        hi = lo;
        lo -= 2.0 * (i + 1);
    }
    for (int i = 0; f(hi) < 0; ++i) {
        if (i == kMaxExpansions)
            return std::nullopt;
        lo = hi;
        hi += 2.0 * (i + 1);
    }
    return std::pair{lo, hi};
}

// The root of an increasing function of ln m.
template <typename F>
std::optional<double> IncreasingRootOfLog(F f, double guess) {
    const auto bracket = IncreasingBracketOfLog(f, guess);
    if (!bracket)
        return std::nullopt;
    std::uintmax_t iterations = kMaxIterations;
    auto [a, b] = boost::math::tools::toms748_solve(f, bracket->first, bracket->second,
                                                    LogTolerance{}, iterations);
    return (a + b) / 2;
}

// The likelihood region {log-likelihood >= floor} seen at one shape m.
// With S = sum(u^m) the log-likelihood at scale exp(z / m) is
// N ln m - N z - S exp(-z), highest at z* = ln(S / N); the region's z at
// this shape are z* + w with w + exp(-w) = c, c = ln m - z* - floor / N,
// whose two roots are Lambert's W of -exp(-c) on its two branches. One pass
// over the values per shape, whatever the quantile asked for.
struct RegionAtShape {
    double lowerZ = 0, upperZ = 0;
};

RegionAtShape RegionAt(const LogSample& s, double m, double logSum, double floor) {
    const double zBest = logSum - std::log(s.n);
    const double c = std::log(m) - zBest - floor / s.n;
    // At the region's edge in m the two roots meet (w = 0); the branch point
    // itself is left to that limit rather than to the series about it.
    if (!(c > 1 + 1e-12))
        return {zBest, zBest};
    const double at = -std::exp(-c);
    return {zBest + c + boost::math::lambert_wm1(at), zBest + c + boost::math::lambert_w0(at)};
}

// ln(sum of u^m) over the region's shapes, tabulated at Chebyshev points of
// ln m and interpolated (barycentric form): every quantile's search then
// costs no pass over the values, and only the shape it ends at is
// computed exactly.
class LogSumTable {
public:
    LogSumTable(const LogSample& s, double logLow, double logHigh)
        : centre_((logLow + logHigh) / 2), half_((logHigh - logLow) / 2) {
        for (int j = 0; j < kPoints; ++j) {
            nodes_[j] = std::cos(std::numbers::pi * j / (kPoints - 1));
            values_[j] = LogSumExp(s, std::exp(centre_ + half_ * nodes_[j]));
            weights_[j] = (j % 2 ? -1.0 : 1.0) * (j == 0 || j == kPoints - 1 ? 0.5 : 1.0);
        }
    }

    double At(double logM) const {
        const double x = half_ > 0 ? (logM - centre_) / half_ : 0;
        double numerator = 0, denominator = 0;
        for (int j = 0; j < kPoints; ++j) {
            const double d = x - nodes_[j];
            if (d == 0)
                return values_[j];
            numerator += weights_[j] * values_[j] / d;
            denominator += weights_[j] / d;
        }
        return numerator / denominator;
    }

private:
    static constexpr int kPoints = 20;
    double centre_, half_;
    std::array<double, kPoints> nodes_{}, values_{}, weights_{};
};

// The lowest (direction -1) or highest (+1) logarithm of the quantile at
// cumulative hazard k, ln q = (z + ln k) / m, over the likelihood region,
// whose shapes span [exp(logShapeLow), exp(logShapeHigh)]: the profile
// bound of the quantile without a profile maximisation per trial quantile.
// The search runs on `table`, the bound is computed exactly at the shape it
// finds; where the table strays from the exact sum there, the search is
// repeated on exact sums.
double QuantileBoundOfLog(const LogSample& s, const LogSumTable& table, double k,
                          double logShapeLow, double logShapeHigh, double floor,
                          double direction) {
    const double logK = std::log(k);
    auto outwardOf = [&](double logM, double logSum) {
        const double m = std::exp(logM);
        const RegionAtShape r = RegionAt(s, m, logSum, floor);
        return -direction * ((direction < 0 ? r.lowerZ : r.upperZ) + logK) / m;
    };
    auto search = [&](auto logSumAt) {
        std::uintmax_t iterations = kMaxIterations;
        return boost::math::tools::brent_find_minima(
                   [&](double logM) { return outwardOf(logM, logSumAt(logM)); }, logShapeLow,
                   logShapeHigh, std::numeric_limits<double>::digits / 2, iterations)
            .first;
    };
    const double logM = search([&](double x) { return table.At(x); });
    const double logSum = LogSumExp(s, std::exp(logM));
    if (std::fabs(table.At(logM) - logSum) <= 1e-10 * std::max(1.0, std::fabs(logSum)))
        return -direction * outwardOf(logM, logSum);
    const double exactLogM = search([&](double x) { return LogSumExp(s, std::exp(x)); });
    return -direction * outwardOf(exactLogM, LogSumExp(s, std::exp(exactLogM)));
}

// Where a profile log-likelihood falls to `floor`, searched outward from
// its peak at `peak` (a logarithm) in `direction` (+1 or -1).
template <typename Profile>
Figure BoundOfLog(Profile profile, double peak, double direction, double floor,
                  double firstStep) {
    auto excess = [&](double x) {
        const double value = profile(x);
        // Far below any floor, yet finite so the solver can still interpolate.
        return std::isfinite(value) ? value - floor : -1e30;
    };
    double inner = peak, outer = peak + direction * firstStep;
    for (int i = 0; excess(outer) > 0; ++i) {
        if (i == kMaxExpansions)
            return Figure::Missing("the likelihood does not fall to the bound");
        inner = outer;
        outer = peak + (outer - peak) * 2;
    }
    std::uintmax_t iterations = kMaxIterations;
    auto [a, b] = boost::math::tools::toms748_solve(excess, std::min(inner, outer),
                                                    std::max(inner, outer), LogTolerance{},
                                                    iterations);
    return Figure::Of((a + b) / 2);
}

Figure Exp(Figure f, double logOffset) {
    if (f.value)
        f.value = std::exp(*f.value + logOffset);
    return f;
}

struct MaximumLikelihood {
    double logShape = 0;
    double shape = 0;
    double logScale = 0;  // in units of the geometric mean
    double logLikelihood = 0;
};

// The shape's profile bounds as logarithms; the region of every quantile's
// bounds spans them.
struct ShapeRegion {
    Figure lower, upper;
};

std::optional<LogSumTable> TableOf(const LogSample& s, const ShapeRegion& shapes) {
    if (!shapes.lower.value || !shapes.upper.value)
        return std::nullopt;
    return LogSumTable(s, *shapes.lower.value, *shapes.upper.value);
}

// Two-sided bounds of the quantile at cumulative hazard k.
BoundedEstimate QuantileEstimate(const LogSample& s, const MaximumLikelihood& ml,
                                 const ShapeRegion& shapes, const LogSumTable* table, double k,
                                 double floor) {
    const double peak = ml.logScale + std::log(k) / ml.shape;
    BoundedEstimate e;
    e.value = std::exp(peak + s.logRef);
    if (!table || !shapes.lower.value || !shapes.upper.value) {
        e.lower = e.upper = Figure::Missing("the likelihood does not fall to the bound");
        return e;
    }
    for (double direction : {-1.0, 1.0}) {
        const double bound = QuantileBoundOfLog(s, *table, k, *shapes.lower.value,
                                                *shapes.upper.value, floor, direction);
        (direction < 0 ? e.lower : e.upper) = Figure::Of(std::exp(bound + s.logRef));
    }
    return e;
}

// The shape's profile bounds, searched from a step a little beyond the
// large-sample half-width (the variance of ln m being about 0.608 / N), so
// the bracket is found at the first try on all but the smallest groups.
ShapeRegion ShapeRegionOf(const LogSample& s, const MaximumLikelihood& ml, double chi2,
                          double floor) {
    auto profile = [&](double logM) { return ShapeProfile(s, std::exp(logM)); };
    const double step = 1.25 * std::sqrt(chi2 * 0.608 / s.n);
    return {BoundOfLog(profile, ml.logShape, -1, floor, step),
            BoundOfLog(profile, ml.logShape, +1, floor, step)};
}

MedianRankFit FitMedianRanks(std::span<const double> values) {
    std::vector<double> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    std::vector<double> x(n), y(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = std::log(sorted[i]);
        y[i] = std::log(-std::log1p(-BenardRank(i + 1, n)));
    }
    const double meanX = std::accumulate(x.begin(), x.end(), 0.0) / n;
    const double meanY = std::accumulate(y.begin(), y.end(), 0.0) / n;
    double sxx = 0, syy = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        sxx += (x[i] - meanX) * (x[i] - meanX);
        syy += (y[i] - meanY) * (y[i] - meanY);
        sxy += (x[i] - meanX) * (y[i] - meanY);
    }
    MedianRankFit fit;
    fit.shape = sxy / sxx;
    fit.scale = std::exp(meanX - meanY / fit.shape);
    fit.r2 = sxy * sxy / (sxx * syy);
    return fit;
}

}  // namespace

double BenardRank(size_t i, size_t n) {
    return (static_cast<double>(i) - 0.3) / (static_cast<double>(n) + 0.4);
}

std::string WhyNotFittable(std::span<const double> values) {
    if (values.size() < 3)
        return "fewer than 3 values";
    for (double v : values)
        if (!std::isfinite(v))
            return "a value is not a number";
    for (double v : values)
        if (v <= 0)
            return "a value is zero or negative";
    if (std::all_of(values.begin(), values.end(), [&](double v) { return v == values[0]; }))
        return "all values are equal";
    return {};
}

namespace {

std::optional<MaximumLikelihood> FitLogSample(const LogSample& s) {
    const auto logShape =
        IncreasingRootOfLog([&](double logM) { return ShapeEquation(s, std::exp(logM)); }, 0.0);
    if (!logShape)
        return std::nullopt;
    MaximumLikelihood ml;
    ml.logShape = *logShape;
    ml.shape = std::exp(*logShape);
    ml.logScale = (LogSumExp(s, ml.shape) - std::log(s.n)) / ml.shape;
    ml.logLikelihood = ShapeProfile(s, ml.shape);
    return ml;
}

}  // namespace

std::vector<BoundedEstimate> WeibullQuantiles(std::span<const double> values,
                                              std::span<const double> probabilities,
                                              double confidence) {
    if (!(confidence > 0 && confidence < 1) || !WhyNotFittable(values).empty())
        return {};
    const LogSample s = MakeLogSample(values);
    const auto ml = FitLogSample(s);
    if (!ml)
        return {};
    const double chi2 = boost::math::quantile(boost::math::chi_squared(1), confidence);
    const double floor = ml->logLikelihood - chi2 / 2;
    std::vector<BoundedEstimate> out;
    out.reserve(probabilities.size());
    const ShapeRegion shapes = ShapeRegionOf(s, *ml, chi2, floor);
    const auto table = TableOf(s, shapes);
    for (double p : probabilities)
        out.push_back(
            QuantileEstimate(s, *ml, shapes, table ? &*table : nullptr, -std::log1p(-p), floor));
    return out;
}

WeibullResult FitWeibull(std::span<const double> values, double confidence) {
    if (!(confidence > 0 && confidence < 1))
        return {std::nullopt, "the confidence is not between 0 and 1"};
    if (std::string why = WhyNotFittable(values); !why.empty())
        return {std::nullopt, why};

    const LogSample s = MakeLogSample(values);
    const auto found = FitLogSample(s);
    if (!found)
        return {std::nullopt, "the likelihood has no maximum"};
    const MaximumLikelihood ml = *found;

    const double chi2 = boost::math::quantile(boost::math::chi_squared(1), confidence);
    const double floor = ml.logLikelihood - chi2 / 2;

    WeibullFit fit;
    fit.confidence = confidence;
    // Back in the units of the values: the log-likelihood of the values
    // themselves differs from that of u = x / geometric mean by N ln(ref).
    fit.logLikelihood = ml.logLikelihood - s.n * s.logRef;

    const ShapeRegion shapes = ShapeRegionOf(s, ml, chi2, floor);
    fit.shape.value = ml.shape;
    fit.shape.lower = Exp(shapes.lower, 0);
    fit.shape.upper = Exp(shapes.upper, 0);

    const auto table = TableOf(s, shapes);
    const LogSumTable* tableOrNone = table ? &*table : nullptr;
    fit.scale = QuantileEstimate(s, ml, shapes, tableOrNone, 1.0, floor);
    fit.b1 = QuantileEstimate(s, ml, shapes, tableOrNone, -std::log1p(-0.01), floor);
    fit.b10 = QuantileEstimate(s, ml, shapes, tableOrNone, -std::log1p(-0.10), floor);
    fit.medianRank = FitMedianRanks(values);
    return {fit, {}};
}

}  // namespace Analysis
