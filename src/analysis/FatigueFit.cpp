#include "analysis/FatigueFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/tools/minima.hpp>
#include <boost/math/tools/roots.hpp>

#include "loadcell/Regression.h"

namespace Analysis {

namespace {

constexpr std::uintmax_t kFatigueMaxIterations = 200;
constexpr int kFatigueMaxExpansions = 60;

// Where `excess` (positive at `start`) falls to zero going out from `start`
// by `firstStep`, the step doubled until the sign changes; nullopt when it
// never does within the expansions.
template <typename Excess>
std::optional<double> FatigueCrossing(Excess&& excess, double start, double firstStep,
                                      double tolerance) {
    double inner = start, outer = start + firstStep;
    for (int i = 0; excess(outer) > 0; ++i) {
        if (i == kFatigueMaxExpansions)
            return std::nullopt;
        inner = outer;
        outer = start + (outer - start) * 2;
    }
    std::uintmax_t iterations = kFatigueMaxIterations;
    auto [lo, hi] = boost::math::tools::toms748_solve(
        excess, std::min(inner, outer), std::max(inner, outer),
        [tolerance](double a, double b) { return std::fabs(a - b) <= tolerance; }, iterations);
    return (lo + hi) / 2;
}

// The values of the pooled fit: per rate group the logarithms of the values
// less their group's largest, so the sums below cannot overflow for any shape.
struct PooledSample {
    std::vector<std::vector<double>> d;  // ln(value) - top[j]
    std::vector<double> top;             // largest ln(value) of group j, less the centre
    std::vector<double> x;               // ln(rate) less its mean
    double n = 0;
    double sumLogValues = 0;  // of ln(value), in the units of the values
    double centre = 0;        // mean ln(value)
    double meanLogRate = 0;
};

PooledSample MakePooledSample(const std::vector<std::vector<double>>& values,
                              std::span<const double> rates) {
    PooledSample s;
    for (const auto& group : values)
        for (double v : group) {
            s.sumLogValues += std::log(v);
            s.n += 1;
        }
    s.centre = s.sumLogValues / s.n;
    double sumX = 0;
    for (double r : rates) sumX += std::log(r);
    s.meanLogRate = sumX / double(rates.size());
    for (size_t j = 0; j < values.size(); ++j) {
        std::vector<double> logs;
        logs.reserve(values[j].size());
        for (double v : values[j]) logs.push_back(std::log(v) - s.centre);
        const double top = *std::max_element(logs.begin(), logs.end());
        for (double& t : logs) t -= top;
        s.d.push_back(std::move(logs));
        s.top.push_back(top);
        s.x.push_back(std::log(rates[j]) - s.meanLogRate);
    }
    return s;
}

// The pooled likelihood seen at one shape m. With the scale at its best it
// is, for the residuals z = t - b x (the Jacobian of z a constant left out),
// N ln m + m sum(z) - N ln(mean exp(m z)) - N, and with k_j = top_j - b x_j
// the mean is sum_j exp(m k_j) S_j / N where S_j = sum over group j of
// exp(m d). So one pass over the values gives the likelihood at this shape
// for every slope b; it is concave in b.
class PooledAtShape {
public:
    PooledAtShape(const PooledSample& s, double m) : s_(s), m_(m) {
        const size_t groups = s.d.size();
        logS_.resize(groups);
        logS1Ratio_.resize(groups);
        for (size_t j = 0; j < groups; ++j) {
            double s0 = 0, s1 = 0, sd = 0;
            for (double d : s.d[j]) {
                const double w = std::exp(m * d);
                s0 += w;
                s1 += d * w;
                sd += d;
            }
            logS_[j] = std::log(s0);
            logS1Ratio_[j] = s1 / s0;
            const double count = double(s.d[j].size());
            sumD_ += sd;
            sumNX_ += count * s.x[j];
            sumNTop_ += count * s.top[j];
        }
    }

    double Shape() const { return m_; }

    // The log-likelihood at slope b, and its first two derivatives in b.
    struct AtSlope {
        double value, slope, curvature;
    };
    AtSlope At(double b) const {
        const Weights w = WeightsAt(b);
        const double sumZ = sumD_ + sumNTop_ - b * sumNX_;
        AtSlope r;
        r.value = s_.n * std::log(m_) + m_ * sumZ - s_.n * w.logMean - s_.n;
        r.slope = -m_ * sumNX_ + s_.n * m_ * w.meanX;
        r.curvature = -s_.n * m_ * m_ * w.varianceX;
        return r;
    }

    // The derivative in m of the log-likelihood at slope b.
    double ShapeSlope(double b) const {
        const Weights w = WeightsAt(b);
        const double sumZ = sumD_ + sumNTop_ - b * sumNX_;
        return s_.n / m_ + sumZ - s_.n * w.meanZ;
    }

    // The slope with the highest likelihood at this shape.
    double BestSlope(double start) const {
        double b = start;
        for (int i = 0; i < 100; ++i) {
            const AtSlope a = At(b);
            if (!(a.curvature < 0))
                break;
            const double step = a.slope / a.curvature;
            b -= step;
            if (std::fabs(step) <= 1e-14 * std::max(1.0, std::fabs(b)))
                break;
        }
        return b;
    }

    // Where the likelihood falls to `floor` from `best` in `direction`;
    // nullopt when it never does or `best` is below it.
    std::optional<double> Edge(double best, double floor, double direction) const {
        const AtSlope top = At(best);
        if (!(top.value > floor))
            return std::nullopt;
        // The quadratic's reach as the first step.
        const double step =
            1.5 * std::sqrt(2 * (top.value - floor) / std::max(-top.curvature, 1e-300));
        return FatigueCrossing([&](double b) { return At(b).value - floor; }, best,
                               direction * step, 1e-14);
    }

private:
    struct Weights {
        double logMean, meanX, varianceX, meanZ;
    };
    // The weights exp(m k_j) S_j of the groups, normalised without overflow.
    Weights WeightsAt(double b) const {
        const size_t groups = logS_.size();
        double largest = -std::numeric_limits<double>::infinity();
        for (size_t j = 0; j < groups; ++j)
            largest = std::max(largest, m_ * (s_.top[j] - b * s_.x[j]) + logS_[j]);
        double total = 0, x1 = 0, x2 = 0, z1 = 0;
        for (size_t j = 0; j < groups; ++j) {
            const double k = s_.top[j] - b * s_.x[j];
            const double w = std::exp(m_ * k + logS_[j] - largest);
            total += w;
            x1 += w * s_.x[j];
            x2 += w * s_.x[j] * s_.x[j];
            z1 += w * (logS1Ratio_[j] + k);
        }
        Weights r;
        r.logMean = std::log(total / s_.n) + largest;
        r.meanX = x1 / total;
        r.varianceX = std::max(0.0, x2 / total - r.meanX * r.meanX);
        r.meanZ = z1 / total;
        return r;
    }

    const PooledSample& s_;
    double m_;
    std::vector<double> logS_, logS1Ratio_;
    double sumD_ = 0, sumNX_ = 0, sumNTop_ = 0;
};

// A bracket [ln lo, ln hi] of the root of a decreasing function of ln m,
// expanding outward from `guess`.
template <typename F>
std::optional<std::pair<double, double>> DecreasingBracket(F f, double guess, double step) {
    double lo = guess - step, hi = guess + step;
    for (int i = 0; f(lo) < 0; ++i) {
        if (i == kFatigueMaxExpansions)
            return std::nullopt;
        hi = lo;
        lo -= step * (2 << std::min(i, 20));
    }
    for (int i = 0; f(hi) > 0; ++i) {
        if (i == kFatigueMaxExpansions)
            return std::nullopt;
        lo = hi;
        hi += step * (2 << std::min(i, 20));
    }
    return std::pair{lo, hi};
}

QString RateColumnOf(RateKind kind) {
    return kind == RateKind::BendSpeed ? QString::fromUtf8("v (µm/s)")
                                       : QStringLiteral("nom rate");
}

// n_d from a fatigue slope: a constant-speed bend test's stress rate grows
// about as value² times the speed, hence 1/slope + 1; any other rate 1/slope - 1.
double NdOfSlope(double slope, RateKind kind) {
    return kind == RateKind::BendSpeed ? 1 / slope + 1 : 1 / slope - 1;
}

// n_d and its interval from a slope and the slope's bounds. n_d falls as
// the slope rises, so the upper bound of n_d comes from the lower slope.
void SetNd(FatigueLine& line, RateKind kind, std::optional<std::pair<Figure, Figure>> bounds,
           const std::string& noInterval) {
    line.computed = true;
    if (!(line.slope > 0)) {
        line.nd = Figure::Missing("the value does not rise with the rate (slope " +
                                  std::to_string(line.slope) + ")");
        line.ndLower = line.ndUpper = Figure::Missing("no n_d");
        return;
    }
    line.nd = Figure::Of(NdOfSlope(line.slope, kind));
    if (!noInterval.empty()) {
        line.ndLower = line.ndUpper = Figure::Missing(noInterval);
        return;
    }
    const Figure& lower = bounds->first;
    const Figure& upper = bounds->second;
    if (upper.value)
        line.ndLower = Figure::Of(NdOfSlope(*upper.value, kind));
    else
        line.ndLower = Figure::Missing(upper.reason);
    if (lower.value && *lower.value > 0)
        line.ndUpper = Figure::Of(NdOfSlope(*lower.value, kind));
    else if (lower.value)
        line.ndUpper = Figure::Missing("open: the slope's lower bound reaches 0");
    else
        line.ndUpper = Figure::Missing(lower.reason);
}

// A least-squares line with its Student's t interval of the slope.
FatigueLine RegressionLine(const std::vector<double>& x, const std::vector<double>& y,
                           RateKind kind, double confidence, const std::string& noInterval) {
    FatigueLine line;
    const auto fit = FitLine(x, y);
    if (!fit) {
        line.nd = line.ndLower = line.ndUpper = Figure::Missing("the rates are all equal");
        return line;
    }
    line.slope = fit->slope;
    line.intercept = fit->intercept;
    line.slopeStandardError = fit->slopeStandardError;
    line.points = fit->points;
    std::string why = noInterval;
    if (why.empty() && fit->points < 3)
        why = "too few points for an interval";
    std::optional<std::pair<Figure, Figure>> bounds;
    if (why.empty()) {
        const double t = boost::math::quantile(
            boost::math::students_t(double(fit->points - 2)), (1 + confidence) / 2);
        bounds = std::pair{Figure::Of(fit->slope - t * fit->slopeStandardError),
                           Figure::Of(fit->slope + t * fit->slopeStandardError)};
    }
    SetNd(line, kind, bounds, why);
    return line;
}

// A rate group of the rows taking part.
struct RateGroup {
    double rate = 0;
    std::vector<double> values;
    std::vector<double> effectiveRates;
};

}  // namespace

std::optional<LineFit> FitLine(std::span<const double> x, std::span<const double> y) {
    // The program's own least squares, unweighted; two points have no
    // standard error, which stays 0 here.
    const Math::RegressionResults fit = Math::Regression(x, y, {}, false);
    if (!fit.Has(Math::Fit::m) || !fit.Has(Math::Fit::c))
        return std::nullopt;
    LineFit f;
    f.points = x.size();
    f.slope = fit.Value(Math::Fit::m);
    f.intercept = fit.Value(Math::Fit::c);
    if (fit.Has(Math::Fit::delm))
        f.slopeStandardError = fit.Value(Math::Fit::delm);
    return f;
}

std::optional<PooledWeibull> FitPooledWeibull(const std::vector<std::vector<double>>& values,
                                              std::span<const double> rates, double confidence) {
    const PooledSample s = MakePooledSample(values, rates);
    // A start from the groups' mean logarithms: the line through them, and
    // the shape of the residuals about them (sd of ln x = 1.2825 / m).
    std::vector<double> meanLogs;
    double squares = 0;
    for (size_t j = 0; j < s.d.size(); ++j) {
        const auto& d = s.d[j];
        const double mean = std::accumulate(d.begin(), d.end(), 0.0) / double(d.size());
        for (double v : d) squares += (v - mean) * (v - mean);
        meanLogs.push_back(mean + s.top[j]);
    }
    const auto start = FitLine(s.x, meanLogs);
    if (!start || !(squares > 0))
        return std::nullopt;
    const double shapeGuess = 1.2825 / std::sqrt(squares / s.n);

    // The shape where the likelihood, the slope at its best, is highest: by
    // the envelope theorem its derivative in m is the partial one.
    double slopeGuess = start->slope;
    auto shapeEquation = [&](double logM) {
        const PooledAtShape at(s, std::exp(logM));
        slopeGuess = at.BestSlope(slopeGuess);
        return at.ShapeSlope(slopeGuess);
    };
    const double logStep = 2 * std::sqrt(0.608 / s.n) + 0.05;
    const auto bracket = DecreasingBracket(shapeEquation, std::log(shapeGuess), logStep);
    if (!bracket)
        return std::nullopt;
    std::uintmax_t iterations = kFatigueMaxIterations;
    const auto [a0, a1] = boost::math::tools::toms748_solve(
        shapeEquation, bracket->first, bracket->second,
        [](double a, double b) { return std::fabs(a - b) <= 1e-13; }, iterations);
    const double logShape = (a0 + a1) / 2;
    const PooledAtShape best(s, std::exp(logShape));
    PooledWeibull r;
    r.b = best.BestSlope(slopeGuess);
    r.shape = best.Shape();
    const double top = best.At(r.b).value;
    if (!std::isfinite(top))
        return std::nullopt;
    r.logLikelihood = top - s.sumLogValues;
    // The scale at its best: m a'' = ln(mean exp(m z)), back in the units
    // of the values and of the rates.
    double sumExp = 0;
    for (size_t j = 0; j < s.d.size(); ++j)
        for (double d : s.d[j]) sumExp += std::exp(r.shape * (d + s.top[j] - r.b * s.x[j]));
    const double centredA = std::log(sumExp / s.n) / r.shape;
    r.a = centredA + s.centre - r.b * s.meanLogRate;

    const double chi2 = boost::math::quantile(boost::math::chi_squared(1), confidence);
    const double floor = top - chi2 / 2;
    // The shapes of the likelihood region {log-likelihood >= floor}: where
    // the likelihood with b at its best falls to the floor.
    double edgeGuess = r.b;
    auto excess = [&](double logM) {
        const PooledAtShape at(s, std::exp(logM));
        edgeGuess = at.BestSlope(edgeGuess);
        const double v = at.At(edgeGuess).value;
        return std::isfinite(v) ? v - floor : -1e30;
    };
    auto shapeEdge = [&](double direction) -> std::optional<double> {
        edgeGuess = r.b;
        return FatigueCrossing(excess, logShape, direction * 1.25 * logStep, 1e-12);
    };
    const auto lowShape = shapeEdge(-1), highShape = shapeEdge(+1);
    if (!lowShape || !highShape) {
        r.bLower = r.bUpper = Figure::Missing("the likelihood does not fall to the bound");
        return r;
    }
    // b's profile bounds are its extremes over the region: at each shape the
    // region's slopes end where the likelihood in b falls to the floor.
    for (double direction : {-1.0, 1.0}) {
        auto outward = [&](double logM) {
            const PooledAtShape at(s, std::exp(logM));
            const double bestB = at.BestSlope(r.b);
            const auto edge = at.Edge(bestB, floor, direction);
            return -direction * edge.value_or(bestB);
        };
        std::uintmax_t its = kFatigueMaxIterations;
        const auto [logM, least] = boost::math::tools::brent_find_minima(
            outward, *lowShape, *highShape, std::numeric_limits<double>::digits / 2, its);
        (direction < 0 ? r.bLower : r.bUpper) = Figure::Of(-direction * least);
    }
    return r;
}

FatigueResult AnalyseFatigue(FileLayout layout, const std::vector<const StrengthRow*>& rows,
                             Quantity quantity, double confidence) {
    FatigueResult f;
    std::map<std::pair<RateKind, double>, RateGroup> groups;
    for (const StrengthRow* row : rows) {
        const auto value = quantity == Quantity::Stress ? row->stress : row->strain;
        if (!row->setRate || !value || *value <= 0)
            continue;
        RateGroup& g = groups[{row->rateKind, *row->setRate}];
        g.rate = *row->setRate;
        g.values.push_back(*value);
        if (row->effectiveRate && *row->effectiveRate > 0)
            g.effectiveRates.push_back(*row->effectiveRate);
    }
    if (groups.empty()) {
        f.why = QStringLiteral("no row taking part has a set rate");
        return f;
    }
    f.basis = QStringLiteral(
        "the rows taking part grouped by their set rate, whatever the grouping of the table");
    f.rateKind = groups.begin()->first.first;
    f.rateColumn = RateColumnOf(f.rateKind);
    for (const auto& [key, g] : groups)
        if (key.first != f.rateKind) {
            f.why = QStringLiteral(
                "the rows mix set rates of different kinds (speed, stress rate, strain rate)");
            return f;
        }
    if (groups.size() < 2) {
        f.why = QStringLiteral("all rows taking part have one set rate; n_d needs two or more");
        return f;
    }
    double lowest = std::numeric_limits<double>::infinity(), highest = 0;
    for (const auto& [key, g] : groups) {
        lowest = std::min(lowest, g.rate);
        highest = std::max(highest, g.rate);
    }
    std::string noInterval;
    if (groups.size() < 3)
        noInterval = "two rate groups give n_d without an interval";
    else if (highest < 3 * lowest)
        noInterval = "the rates span less than a factor of 3";

    std::vector<double> xAll, yAll, xMedian, yMedian, xEffective, yEffective, rates;
    std::vector<std::vector<double>> values;
    bool everyEffective = true;
    for (const auto& [key, g] : groups) {
        const double x = std::log(g.rate);
        for (double v : g.values) {
            xAll.push_back(x);
            yAll.push_back(std::log(v));
        }
        const double median = Median(g.values);
        xMedian.push_back(x);
        yMedian.push_back(std::log(median));
        if (g.effectiveRates.empty()) {
            everyEffective = false;
        } else {
            xEffective.push_back(std::log(Median(g.effectiveRates)));
            yEffective.push_back(std::log(median));
        }
        rates.push_back(g.rate);
        values.push_back(g.values);
        f.groups.push_back({g.rate, g.values, median});
    }
    f.allRows = RegressionLine(xAll, yAll, f.rateKind, confidence, noInterval);
    f.medians = RegressionLine(xMedian, yMedian, f.rateKind, confidence, noInterval);

    // The cross-check on the median effective stress rate: slope 1/(n_d + 1)
    // whatever the set rate.
    if (layout == FileLayout::ProofBend) {
        // Its "s. (MPa/s)" is the rate at the break, which the row's own
        // failure stress sets: no cross-check from it.
        f.effectiveRate.nd = f.effectiveRate.ndLower = f.effectiveRate.ndUpper = Figure::Missing(
            "the proof-test file has no effective stress rate (\"s. nom\")");
    } else if (!everyEffective) {
        f.effectiveRate.nd = f.effectiveRate.ndLower = f.effectiveRate.ndUpper =
            Figure::Missing("not every rate group has an effective stress rate");
    } else {
        f.effectiveRate =
            RegressionLine(xEffective, yEffective, RateKind::StressRate, confidence, noInterval);
    }

    const auto pooled = FitPooledWeibull(values, rates, confidence);
    if (!pooled) {
        f.pooled.nd = f.pooled.ndLower = f.pooled.ndUpper =
            Figure::Missing("the pooled likelihood has no maximum");
        return f;
    }
    f.pooled.slope = pooled->b;
    f.pooled.intercept = pooled->a;
    f.pooled.points = xAll.size();
    // The standard error the likelihood interval implies, for display.
    if (pooled->bLower.value && pooled->bUpper.value)
        f.pooled.slopeStandardError =
            (*pooled->bUpper.value - *pooled->bLower.value) /
            (2 * std::sqrt(boost::math::quantile(boost::math::chi_squared(1), confidence)));
    SetNd(f.pooled, f.rateKind, std::pair{pooled->bLower, pooled->bUpper}, noInterval);
    return f;
}

}  // namespace Analysis
