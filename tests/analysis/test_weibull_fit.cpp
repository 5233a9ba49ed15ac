/*
 * Checks the Weibull fit against an independent computation. For each group of values, the
 * maximum-likelihood shape, scale and log-likelihood are compared with a bisection solution of the
 * likelihood equation. Each confidence bound is compared with the point where a profile
 * likelihood, maximised by golden-section search, falls half the chi-squared quantile below the
 * peak. Further tests rebuild the median-rank regression as a plain least-squares line, check
 * Benard ranks and the effect of a change of unit, and list the reason given for each group that
 * cannot be fitted.
 */
#include "analysis/WeibullFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// An independent reference: the Weibull log-likelihood summed from the
// density itself, the likelihood equations solved by plain bisection and the
// profiles maximised by golden-section search.

double ReferenceLogLikelihood(const std::vector<double>& x, double m, double scale) {
    double sum = 0;
    for (double v : x) {
        const double z = v / scale;
        // The log of the density (m/scale)·z^(m-1)·e^(-z^m). For m = 2, scale = 10 and v = 5 this
        // is ln 0.2 + ln 0.5 - 0.25 ≈ -2.553.
        sum += std::log(m / scale) + (m - 1) * std::log(z) - std::pow(z, m);
    }
    return sum;
}

// Needs f(lo) and f(hi) of opposite sign. The direction is read once from f(hi), so f may rise or
// fall, and each step moves whichever end has the same sign as mid.
double Bisect(const std::function<double(double)>& f, double lo, double hi) {
    const bool rising = f(hi) > 0;
    // The stopping width is relative, 1e-12 of the larger end, so the accuracy follows the size of
    // the root rather than a fixed step.
    while (hi - lo > 1e-12 * std::max(std::fabs(lo), std::fabs(hi))) {
        const double mid = (lo + hi) / 2;
        ((f(mid) > 0) == rising ? hi : lo) = mid;
    }
    return (lo + hi) / 2;
}

double GoldenMax(const std::function<double(double)>& f, double lo, double hi) {
    const double r = (std::sqrt(5.0) - 1) / 2;
    double a = hi - r * (hi - lo), b = lo + r * (hi - lo);
    double fa = f(a), fb = f(b);
    while (hi - lo > 1e-11 * std::max(1.0, std::fabs(hi))) {
        // When f(a) > f(b) the peak cannot lie right of b, so b becomes the right end and the old
        // a takes b's place; otherwise the mirror step happens.
        if (fa > fb) {
            hi = b, b = a, fb = fa, a = hi - r * (hi - lo), fa = f(a);
        } else {
            lo = a, a = b, fa = fb, b = lo + r * (hi - lo), fb = f(b);
        }
    }
    return f((lo + hi) / 2);
}

struct ReferenceMle {
    double shape, scale, logLikelihood;
};

// Solves sum(x^m·ln x)/sum(x^m) - 1/m - mean(ln x) = 0 for the shape by bisection on [0.01, 500],
// then takes the scale in closed form.
ReferenceMle ReferenceFit(const std::vector<double>& x) {
    // Dividing by the largest value keeps every ratio in (0, 1], so the powers cannot overflow
    // even at m = 500. The equation is unchanged because ln top shifts its first and last terms
    // equally.
    const double top = *std::max_element(x.begin(), x.end());
    double meanLog = 0;
    for (double v : x) meanLog += std::log(v / top) / x.size();
    auto sumPow = [&](double m) {
        double s = 0;
        for (double v : x) s += std::pow(v / top, m);
        return s;
    };
    auto equation = [&](double m) {
        double s = 0;
        for (double v : x) s += std::pow(v / top, m) * std::log(v / top);
        return s / sumPow(m) - 1 / m - meanLog;
    };
    const double m = Bisect(equation, 0.01, 500);
    // Undoes the division: top·(mean of (v/top)^m)^(1/m) equals (mean of v^m)^(1/m).
    const double scale = top * std::pow(sumPow(m) / x.size(), 1 / m);
    return {m, scale, ReferenceLogLikelihood(x, m, scale)};
}

// The log-likelihood maximised over the shape with the quantile at failure
// probability p held at q.
// The search runs over ln m: on a wide group the best shape of a far quantile
// is small, and a search in m itself would spend itself where the powers overflow.
double QuantileProfile(const std::vector<double>& x, double p, double q) {
    // A quantile q at probability p satisfies q = scale·k^(1/m), so the scale follows from q and
    // m. For p = 0.10, k ≈ 0.1054.
    const double k = -std::log(1 - p);
    return GoldenMax(
        [&](double logM) {
            const double m = std::exp(logM);
            return ReferenceLogLikelihood(x, m, q / std::pow(k, 1 / m));
        },
        std::log(0.01), std::log(500));
}

struct Bounds {
    double lower, upper;
};

// Where a profile falls to `floor` on each side of its peak at `peak`.
Bounds ProfileBounds(const std::function<double(double)>& profile, double peak, double floor) {
    // Steps outward by factors of 1.5 until the profile drops below the floor on each side. This
    // gives each bisection a sign change, since the peak itself lies above the floor.
    auto excess = [&](double v) { return profile(v) - floor; };
    double lo = peak, hi = peak;
    while (excess(lo) > 0) lo /= 1.5;
    while (excess(hi) > 0) hi *= 1.5;
    return {Bisect(excess, lo, peak), Bisect(excess, peak, hi)};
}

void ExpectRelative(double actual, double expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << what;
}

// The ASSERTs return from this helper only, so the caller's loop still checks the remaining cases.
void ExpectBounds(const Analysis::BoundedEstimate& e, Bounds expected, const char* what) {
    ASSERT_TRUE(e.lower.value) << what << ": " << e.lower.reason;
    ASSERT_TRUE(e.upper.value) << what << ": " << e.upper.reason;
    ExpectRelative(*e.lower.value, expected.lower, 1e-4, what);
    ExpectRelative(*e.upper.value, expected.upper, 1e-4, what);
    EXPECT_LT(*e.lower.value, e.value) << what;
    EXPECT_GT(*e.upper.value, e.value) << what;
}

struct FitCase {
    const char* name;
    std::vector<double> values;
    double confidence;
    double chiSquared;  // the one-degree-of-freedom quantile, from tables
};

// A large group where the bounds lie close to the estimate: Weibull quantiles
// of shape 8 with a ripple so no two values tie.
std::vector<double> TwoHundredValues() {
    std::vector<double> v;
    // Value i is the shape-8, scale-1000 Weibull quantile at (i + 0.5)/200, multiplied by a ripple
    // of at most 3 %.
    for (int i = 0; i < 200; ++i)
        v.push_back(1000 * std::pow(-std::log(1 - (i + 0.5) / 200), 1 / 8.0) *
                    (1 + 0.03 * std::sin(i)));
    return v;
}

// Each chiSquared is the one-degree quantile at that case's confidence.
const std::vector<FitCase> kFitCases = {
    {"three", {4120, 5310, 5870}, 0.95, 3.841458820694124},
    {"five", {3.2, 4.8, 5.1, 5.6, 6.3}, 0.95, 3.841458820694124},
    {"ten", {512, 598, 640, 655, 702, 718, 731, 760, 795, 830}, 0.95, 3.841458820694124},
    {"ties", {5.1, 5.1, 5.6, 5.6, 5.6, 6.0, 6.4}, 0.95, 3.841458820694124},
    {"ten at 90 %", {512, 598, 640, 655, 702, 718, 731, 760, 795, 830}, 0.90, 2.705543454095404},
    {"two hundred at 99 %", TwoHundredValues(), 0.99, 6.634896601021214},
    // A wide likelihood region, where an interpolated search of it is not
    // trusted and the search is repeated on exact sums.
    {"three far apart at 99.9 %", {1, 2, 100}, 0.999, 10.827566170662733},
};

TEST(WeibullFit, MaximumLikelihoodAndProfileBoundsMatchAnIndependentSearch) {
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(c.name);
        const auto result = Analysis::FitWeibull(c.values, c.confidence);
        ASSERT_TRUE(result.fit) << result.reason;
        const Analysis::WeibullFit& fit = *result.fit;

        const ReferenceMle ref = ReferenceFit(c.values);
        ExpectRelative(fit.shape.value, ref.shape, 1e-6, "shape");
        ExpectRelative(fit.scale.value, ref.scale, 1e-6, "scale");
        ExpectRelative(fit.logLikelihood, ref.logLikelihood, 1e-9, "log-likelihood");

        // A likelihood-ratio bound lies where the profile falls chiSquared/2 below the maximum; at
        // 95 % that drop is about 1.921.
        const double floor = ref.logLikelihood - c.chiSquared / 2;
        const auto& x = c.values;
        // The shape's profile: the likelihood maximised over the scale.
        auto shapeProfile = [&](double m) {
            // For a fixed shape, the scale is searched in ln scale within ±12 of the estimate, a
            // factor of about 163000 either way.
            return GoldenMax(
                [&](double logS) { return ReferenceLogLikelihood(x, m, std::exp(logS)); },
                std::log(ref.scale) - 12, std::log(ref.scale) + 12);
        };
        ExpectBounds(fit.shape, ProfileBounds(shapeProfile, ref.shape, floor), "shape bounds");
        // The scale is the quantile at p = 1 - 1/e.
        const double pScale = 1 - std::exp(-1.0);
        ExpectBounds(fit.scale,
                     ProfileBounds([&](double q) { return QuantileProfile(x, pScale, q); },
                                   ref.scale, floor),
                     "scale bounds");
        // B1 and B10 are the quantiles at 1 % and 10 %. For shape 2 and scale 100, B10 =
        // 100·0.1054^0.5 ≈ 32.5.
        for (auto [p, estimate] : {std::pair{0.01, &fit.b1}, std::pair{0.10, &fit.b10}}) {
            const double q = ref.scale * std::pow(-std::log(1 - p), 1 / ref.shape);
            ExpectRelative(estimate->value, q, 1e-6, "quantile");
            ExpectBounds(*estimate,
                         ProfileBounds([&](double v) { return QuantileProfile(x, p, v); }, q,
                                       floor),
                         p < 0.05 ? "B1 bounds" : "B10 bounds");
        }
    }
}

TEST(WeibullFit, MedianRankRegressionMatchesAPlainLeastSquaresLine) {
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(c.name);
        std::vector<double> sorted = c.values;
        std::sort(sorted.begin(), sorted.end());
        const double n = sorted.size();
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (size_t i = 0; i < sorted.size(); ++i) {
            // The Benard median rank of the i-th smallest value, with i counted from 1.
            const double f = (i + 1 - 0.3) / (n + 0.4);
            // The Weibull line ln(-ln(1-F)) = m·ln x - m·ln scale, so the slope is the shape and
            // the scale is exp(-intercept/slope).
            const double x = std::log(sorted[i]), y = std::log(-std::log(1 - f));
            sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
        }
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        const double intercept = (sy - slope * sx) / n;
        // The Pearson correlation of the same points; the fit's r2 must equal its square.
        const double r = (n * sxy - sx * sy) /
                         std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));

        const auto result = Analysis::FitWeibull(c.values, c.confidence);
        ASSERT_TRUE(result.fit) << result.reason;
        const auto& mrr = result.fit->medianRank;
        ExpectRelative(mrr.shape, slope, 1e-9, "shape");
        ExpectRelative(mrr.scale, std::exp(-intercept / slope), 1e-9, "scale");
        ExpectRelative(mrr.r2, r * r, 1e-9, "r2");
    }
}

TEST(WeibullFit, BenardRanksOfThreeValues) {
    // (i - 0.3) / (n + 0.4) by hand: 0.7/3.4, 1.7/3.4, 2.7/3.4.
    EXPECT_DOUBLE_EQ(Analysis::BenardRank(1, 3), 0.20588235294117646);
    EXPECT_DOUBLE_EQ(Analysis::BenardRank(2, 3), 0.5);
    EXPECT_DOUBLE_EQ(Analysis::BenardRank(3, 3), 0.7941176470588235);
}

// Multiplying every value by 1000 must leave the shape and its bound unchanged and multiply every
// scale-like result by exactly 1000.
TEST(WeibullFit, AChangeOfUnitScalesTheScaleAndQuantilesAndLeavesTheShape) {
    const std::vector<double> gpa = {3.2, 4.8, 5.1, 5.6, 6.3};
    std::vector<double> mpa;
    for (double v : gpa) mpa.push_back(v * 1000);
    const auto a = Analysis::FitWeibull(gpa), b = Analysis::FitWeibull(mpa);
    ASSERT_TRUE(a.fit && b.fit);
    ExpectRelative(b.fit->shape.value, a.fit->shape.value, 1e-9, "shape");
    ExpectRelative(*b.fit->shape.upper.value, *a.fit->shape.upper.value, 1e-9, "shape upper");
    ExpectRelative(b.fit->scale.value, 1000 * a.fit->scale.value, 1e-9, "scale");
    ExpectRelative(*b.fit->b1.lower.value, 1000 * *a.fit->b1.lower.value, 1e-9, "B1 lower");
    ExpectRelative(b.fit->medianRank.scale, 1000 * a.fit->medianRank.scale, 1e-9, "MRR scale");
}

TEST(WeibullFit, AGroupThatCannotBeFittedGivesItsReason) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> values;
        double confidence;
        const char* reason;
    };
    // Both a confidence of exactly 1 and NaN are refused, so 1 lies outside the accepted range.
    const std::vector<Case> cases = {
        {{}, 0.95, "fewer than 3 values"},
        {{4.0, 5.0}, 0.95, "fewer than 3 values"},
        {{4.0, nan, 5.0}, 0.95, "a value is not a number"},
        {{4.0, inf, 5.0}, 0.95, "a value is not a number"},
        {{4.0, 0.0, 5.0}, 0.95, "a value is zero or negative"},
        {{4.0, -5.0, 5.0}, 0.95, "a value is zero or negative"},
        {{5.0, 5.0, 5.0, 5.0}, 0.95, "all values are equal"},
        {{4.0, 5.0, 6.0}, 1.0, "the confidence is not between 0 and 1"},
        {{4.0, 5.0, 6.0}, nan, "the confidence is not between 0 and 1"},
    };
    for (const Case& c : cases) {
        const auto result = Analysis::FitWeibull(c.values, c.confidence);
        EXPECT_FALSE(result.fit) << c.reason;
        EXPECT_EQ(result.reason, c.reason);
    }
}

}  // namespace
