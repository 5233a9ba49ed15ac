#include "analysis/WeibullFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/math/distributions/chi_squared.hpp>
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

// The log-likelihood with the shape at its best when the quantile at
// cumulative hazard k (k = -ln(1 - p); k = 1 is the scale) is held at
// exp(logQ) times the geometric mean. With t_i = ln u_i - logQ it is
// N ln m + N ln k + m sum(t) - k sum(exp(m t)), concave in m.
double QuantileProfile(const LogSample& s, double k, double logQ, double shapeGuess) {
    double sumT = 0;
    for (double t : s.t) sumT += t - logQ;
    // The slope in m and its derivative from one pass over the values.
    auto slopeAndCurvature = [&](double m) {
        double weighted = 0, curvature = 0;
        for (double t : s.t) {
            const double d = t - logQ;
            const double w = d * std::exp(m * d);
            weighted += w;
            curvature += d * w;
        }
        return std::pair{s.n / m + sumT - k * weighted, -s.n / (m * m) - k * curvature};
    };
    // Decreasing in m; negated so the bracketing sees it increase.
    auto slope = [&](double logM) { return -slopeAndCurvature(std::exp(logM)).first; };
    const auto bracket = IncreasingBracketOfLog(slope, std::log(shapeGuess));
    if (!bracket)
        return -std::numeric_limits<double>::infinity();
    // Newton's steps converge in a few passes over the values; the bracket
    // keeps them from straying.
    const double lo = std::exp(bracket->first), hi = std::exp(bracket->second);
    std::uintmax_t iterations = kMaxIterations;
    const double m = boost::math::tools::newton_raphson_iterate(
        [&](double m) {
            auto [f, df] = slopeAndCurvature(m);
            return std::make_tuple(f, df);
        },
        std::sqrt(lo * hi), lo, hi, 45, iterations);
    double sumExp = 0;
    for (double t : s.t) sumExp += std::exp(m * (t - logQ));
    return s.n * std::log(m) + s.n * std::log(k) + m * sumT - k * sumExp;
}

// Where a profile log-likelihood falls to `floor`, searched outward from
// its peak at `peak` (a logarithm) in `direction` (+1 or -1).
template <typename Profile>
Figure BoundOfLog(Profile profile, double peak, double direction, double floor) {
    auto excess = [&](double x) {
        const double value = profile(x);
        // Far below any floor, yet finite so the solver can still interpolate.
        return std::isfinite(value) ? value - floor : -1e30;
    };
    double inner = peak, outer = peak + direction * 0.05;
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

// Two-sided bounds of the quantile at cumulative hazard k.
BoundedEstimate QuantileEstimate(const LogSample& s, const MaximumLikelihood& ml, double k,
                                 double floor) {
    const double peak = ml.logScale + std::log(k) / ml.shape;
    auto profile = [&](double logQ) { return QuantileProfile(s, k, logQ, ml.shape); };
    BoundedEstimate e;
    e.value = std::exp(peak + s.logRef);
    e.lower = Exp(BoundOfLog(profile, peak, -1, floor), s.logRef);
    e.upper = Exp(BoundOfLog(profile, peak, +1, floor), s.logRef);
    return e;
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
    for (double p : probabilities) out.push_back(QuantileEstimate(s, *ml, -std::log1p(-p), floor));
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

    auto shapeProfile = [&](double logM) { return ShapeProfile(s, std::exp(logM)); };
    fit.shape.value = ml.shape;
    fit.shape.lower = Exp(BoundOfLog(shapeProfile, ml.logShape, -1, floor), 0);
    fit.shape.upper = Exp(BoundOfLog(shapeProfile, ml.logShape, +1, floor), 0);

    fit.scale = QuantileEstimate(s, ml, 1.0, floor);
    fit.b1 = QuantileEstimate(s, ml, -std::log1p(-0.01), floor);
    fit.b10 = QuantileEstimate(s, ml, -std::log1p(-0.10), floor);
    fit.medianRank = FitMedianRanks(values);
    return {fit, {}};
}

}  // namespace Analysis
