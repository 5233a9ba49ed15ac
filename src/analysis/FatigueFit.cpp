#include "analysis/FatigueFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <tuple>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/tools/minima.hpp>
#include <boost/math/tools/roots.hpp>

namespace Analysis {

namespace {

constexpr std::uintmax_t kFatigueMaxIterations = 200;
constexpr int kFatigueMaxExpansions = 60;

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

// For the residuals z = t - b x: the log-likelihood with the scale at its
// best for shape m, and its first two derivatives in m. It is the ordinary
// Weibull profile of exp(z); the Jacobian of z is a constant left out.
struct ShapeSlope {
    double value, slope, curvature;
};

ShapeSlope PooledShapeProfile(const PooledSample& s, double b, double m) {
    std::vector<double> k(s.d.size());
    double largest = -std::numeric_limits<double>::infinity();
    for (size_t j = 0; j < k.size(); ++j) {
        k[j] = s.top[j] - b * s.x[j];
        largest = std::max(largest, m * k[j]);
    }
    double e0 = 0, e1 = 0, e2 = 0, sumZ = 0;
    for (size_t j = 0; j < s.d.size(); ++j) {
        double s0 = 0, s1 = 0, s2 = 0, sd = 0;
        for (double d : s.d[j]) {
            const double w = std::exp(m * d);
            s0 += w;
            s1 += d * w;
            s2 += d * d * w;
            sd += d;
        }
        const double weight = std::exp(m * k[j] - largest);
        e0 += weight * s0;
        e1 += weight * (s1 + k[j] * s0);
        e2 += weight * (s2 + 2 * k[j] * s1 + k[j] * k[j] * s0);
        sumZ += sd + k[j] * double(s.d[j].size());
    }
    const double meanZ = e1 / e0;
    ShapeSlope r;
    r.value = s.n * std::log(m) + m * sumZ - s.n * (std::log(e0 / s.n) + largest) - s.n;
    r.slope = s.n / m + sumZ - s.n * meanZ;
    r.curvature = -s.n / (m * m) - s.n * (e2 / e0 - meanZ * meanZ);
    return r;
}

// The profile log-likelihood of b (shape and scale at their best), and the shape there.
struct SlopeProfile {
    double value = -std::numeric_limits<double>::infinity();
    double shape = 0;
};

SlopeProfile PooledSlopeProfile(const PooledSample& s, double b, double shapeGuess) {
    auto slope = [&](double m) { return PooledShapeProfile(s, b, m).slope; };
    // The slope falls with m: find m where it changes sign.
    double lo = shapeGuess / 2, hi = shapeGuess * 2;
    for (int i = 0; slope(lo) < 0; ++i) {
        if (i == kFatigueMaxExpansions)
            return {};
        hi = lo;
        lo /= 4;
    }
    for (int i = 0; slope(hi) > 0; ++i) {
        if (i == kFatigueMaxExpansions)
            return {};
        lo = hi;
        hi *= 4;
    }
    std::uintmax_t iterations = kFatigueMaxIterations;
    const double m = boost::math::tools::newton_raphson_iterate(
        [&](double m) {
            const ShapeSlope p = PooledShapeProfile(s, b, m);
            return std::make_tuple(p.slope, p.curvature);
        },
        std::sqrt(lo * hi), lo, hi, 45, iterations);
    return {PooledShapeProfile(s, b, m).value, m};
}

// Where the profile of b falls to `floor`, outward from `peak`.
template <typename Profile>
Figure SlopeBound(Profile profile, double peak, double direction, double floor) {
    auto excess = [&](double b) {
        const double v = profile(b);
        return std::isfinite(v) ? v - floor : -1e30;
    };
    double inner = peak, outer = peak + direction * 0.01;
    for (int i = 0; excess(outer) > 0; ++i) {
        if (i == kFatigueMaxExpansions)
            return Figure::Missing("the likelihood does not fall to the bound");
        inner = outer;
        outer = peak + (outer - peak) * 2;
    }
    std::uintmax_t iterations = kFatigueMaxIterations;
    auto [lo, hi] = boost::math::tools::toms748_solve(
        excess, std::min(inner, outer), std::max(inner, outer),
        [](double a, double b) { return std::fabs(a - b) <= 1e-12; }, iterations);
    return Figure::Of((lo + hi) / 2);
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
    const size_t n = x.size();
    if (n < 2)
        return std::nullopt;
    const double mx = std::accumulate(x.begin(), x.end(), 0.0) / double(n);
    const double my = std::accumulate(y.begin(), y.end(), 0.0) / double(n);
    double sxx = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    if (!(sxx > 0))
        return std::nullopt;
    LineFit f;
    f.points = n;
    f.slope = sxy / sxx;
    f.intercept = my - f.slope * mx;
    if (n > 2) {
        double sse = 0;
        for (size_t i = 0; i < n; ++i) {
            const double r = y[i] - f.intercept - f.slope * x[i];
            sse += r * r;
        }
        f.slopeStandardError = std::sqrt(sse / double(n - 2) / sxx);
    }
    return f;
}

std::optional<PooledWeibull> FitPooledWeibull(const std::vector<std::vector<double>>& values,
                                              std::span<const double> rates, double confidence) {
    const PooledSample s = MakePooledSample(values, rates);
    double shapeGuess = 5;
    auto profile = [&](double b) {
        const SlopeProfile p = PooledSlopeProfile(s, b, shapeGuess);
        if (p.shape > 0)
            shapeGuess = p.shape;
        return p.value;
    };
    // A start from the slope of the groups' mean logarithms.
    std::vector<double> meanLogs;
    for (const auto& d : s.d)
        meanLogs.push_back(std::accumulate(d.begin(), d.end(), 0.0) / double(d.size()));
    for (size_t j = 0; j < meanLogs.size(); ++j) meanLogs[j] += s.top[j];
    const auto start = FitLine(s.x, meanLogs);
    if (!start)
        return std::nullopt;
    double width = 0.5 + 2 * std::fabs(start->slope);
    std::pair<double, double> best;
    for (int i = 0;; ++i) {
        const double lo = start->slope - width, hi = start->slope + width;
        std::uintmax_t iterations = kFatigueMaxIterations;
        best = boost::math::tools::brent_find_minima([&](double b) { return -profile(b); }, lo,
                                                     hi, 40, iterations);
        const double margin = 1e-3 * width;
        if (best.first > lo + margin && best.first < hi - margin)
            break;
        if (i == 8)
            return std::nullopt;
        width *= 4;
    }
    PooledWeibull r;
    r.b = best.first;
    const SlopeProfile top = PooledSlopeProfile(s, r.b, shapeGuess);
    if (!(top.shape > 0))
        return std::nullopt;
    r.shape = top.shape;
    r.logLikelihood = top.value - s.sumLogValues;
    // The scale at its best: m a'' = ln(mean exp(m z)), back in the units
    // of the values and of the rates.
    double sumExp = 0;
    for (size_t j = 0; j < s.d.size(); ++j)
        for (double d : s.d[j]) sumExp += std::exp(r.shape * (d + s.top[j] - r.b * s.x[j]));
    const double centredA = std::log(sumExp / s.n) / r.shape;
    r.a = centredA + s.centre - r.b * s.meanLogRate;

    const double chi2 = boost::math::quantile(boost::math::chi_squared(1), confidence);
    const double floor = top.value - chi2 / 2;
    r.bLower = SlopeBound(profile, r.b, -1, floor);
    r.bUpper = SlopeBound(profile, r.b, +1, floor);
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
        std::vector<double> sorted = g.values;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        xMedian.push_back(x);
        yMedian.push_back(std::log(median));
        if (g.effectiveRates.empty()) {
            everyEffective = false;
        } else {
            std::vector<double> e = g.effectiveRates;
            std::sort(e.begin(), e.end());
            const size_t k = e.size();
            xEffective.push_back(std::log(k % 2 ? e[k / 2] : (e[k / 2 - 1] + e[k / 2]) / 2));
            yEffective.push_back(std::log(median));
        }
        rates.push_back(g.rate);
        values.push_back(g.values);
    }
    f.allRows = RegressionLine(xAll, yAll, f.rateKind, confidence, noInterval);
    f.medians = RegressionLine(xMedian, yMedian, f.rateKind, confidence, noInterval);

    // The cross-check on the median effective stress rate: slope 1/(n_d + 1)
    // whatever the set rate.
    if (layout == FileLayout::ProofBend || !everyEffective) {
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
