/*
 * Tests AnalyseStrength and the Weibull helpers against figures worked out independently in this
 * file. The tests cover grouping by rate, by comment or not at all, exclusions, descriptive
 * statistics, and the reasons a group cannot be fitted. They also cover the fatigue parameter n_d
 * with its Student's t interval and the pooled Weibull fit. The plot data is checked last.
 * AnalysisRow and AnalysisOnALine build input rows. AnalysisStudentQuantile, AnalysisGolden and
 * AnalysisProfileOfB recompute reference values by plain numerical search. The library's results
 * must then match them within the stated tolerances.
 */
#include "analysis/FatigueFit.h"
#include "analysis/StrengthAnalysis.h"
#include "analysis/WeibullPlotData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Analysis::RateKind;

// Strain is stress / 1000 and is empty when stress is. A rate of 0 or less makes a "static" row
// with no set rate. A positive rate is labelled "<rate> µm/s" or "<rate> MPa/s" by kind, with an
// effective rate of twice the set rate.
Analysis::StrengthRow AnalysisRow(int line, std::optional<double> stress, double rate,
                                  RateKind kind = RateKind::BendSpeed, QString comment = {}) {
    Analysis::StrengthRow r;
    r.line = line;
    r.stress = stress;
    r.strain = stress ? std::optional<double>(*stress / 1000) : std::nullopt;
    if (rate > 0) {
        r.setRate = rate;
        r.rateKind = kind;
        r.setRateText = QString::number(rate) + (kind == RateKind::BendSpeed
                                                     ? QString::fromUtf8(" µm/s")
                                                     : QStringLiteral(" MPa/s"));
        r.effectiveRate = rate * 2;
    } else {
        r.setRateText = QStringLiteral("static");
    }
    r.comment = comment;
    // Each row carries the same parameters text.
    r.parameters = QStringLiteral("125 250 350 90 72 3 100 24/05/01 10:00:00");
    return r;
}

TEST(StrengthAnalysis, GroupsByRateCommentOrNotAtAllAndListsExclusions) {
    Analysis::StrengthData data;
    const double stresses[] = {5000, 5200, 5100, 5300, 4900, 5600, 5500, 5700, 5400};
    for (int i = 0; i < 9; ++i)
        data.rows.push_back(AnalysisRow(i + 1, stresses[i], i < 4 ? 1000 : (i < 8 ? 100 : 0),
                                        RateKind::BendSpeed, i % 2 ? QStringLiteral("lot B") : QString()));
    Analysis::AnalysisOptions options;
    options.excluded = {{3, QStringLiteral("scratched")}, {99, QStringLiteral("no such row")}};

    const auto byRate = Analysis::AnalyseStrength(data, options);
    ASSERT_EQ(byRate.groups.size(), 3u);
    // Sorted by rate: 100 before 1000, and the static group last.
    EXPECT_EQ(byRate.groups[0].key, QString::fromUtf8("100 µm/s"));  // sorted by rate
    EXPECT_EQ(byRate.groups[0].lines, (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(byRate.groups[1].key, QString::fromUtf8("1000 µm/s"));
    EXPECT_EQ(byRate.groups[1].lines, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(byRate.groups[2].key, QStringLiteral("static"));
    ASSERT_EQ(byRate.excluded.size(), 1u);
    EXPECT_EQ(byRate.excluded[0].line, 3);
    EXPECT_EQ(byRate.excluded[0].reason, QStringLiteral("scratched"));
    // Descriptive figures of {5000, 5200, 5300}: sample standard deviation.
    const Analysis::GroupStats& s = byRate.groups[1].stats;
    EXPECT_EQ(s.n, 3u);
    EXPECT_NEAR(s.mean, 15500.0 / 3, 1e-9);
    // Squared deviations 250000/9 + 10000/9 + 160000/9, over N - 1 = 2.
    EXPECT_NEAR(s.standardDeviation, std::sqrt(70000.0 / 3), 1e-9);
    EXPECT_EQ(s.median, 5200);
    EXPECT_EQ(s.minimum, 5000);
    EXPECT_EQ(s.maximum, 5300);
    EXPECT_EQ(byRate.groups[2].weibull.reason, "fewer than 3 values");
    EXPECT_TRUE(byRate.conditions.contains(QString::fromUtf8("fiber diameter 125 µm")))
        << byRate.conditions.toStdString();
    EXPECT_TRUE(byRate.conditions.contains(QString::fromUtf8("groove angle 90°")));

    options.grouping = Analysis::Grouping::Comment;
    const auto byComment = Analysis::AnalyseStrength(data, options);
    ASSERT_EQ(byComment.groups.size(), 2u);
    EXPECT_EQ(byComment.groups[0].key, QStringLiteral("(no comment)"));
    EXPECT_EQ(byComment.groups[0].lines, (std::vector<int>{1, 5, 7, 9}));
    EXPECT_EQ(byComment.groups[1].key, QStringLiteral("lot B"));

    options.grouping = Analysis::Grouping::None;
    const auto together = Analysis::AnalyseStrength(data, options);
    ASSERT_EQ(together.groups.size(), 1u);
    EXPECT_EQ(together.groups[0].key, QStringLiteral("all rows"));
    EXPECT_EQ(together.groups[0].values.size(), 8u);
    // The fatigue figures rest on the rate groups whatever the grouping.
    EXPECT_EQ(together.fatigue.rateColumn, QString::fromUtf8("v (µm/s)"));
    EXPECT_TRUE(together.fatigue.why.isEmpty());
}

// Each case names the first offending row and column, or a group-wide reason. The descriptive
// figures must stay finite even then.
TEST(StrengthAnalysis, AGroupThatCannotBeFittedSaysWhichRow) {
    const struct {
        const char* name;
        std::vector<std::optional<double>> stresses;
        std::string reason;
    } cases[] = {
        {"text", {5000, std::nullopt, 5100, 5200}, "row 2: s (MPa) is not a number"},
        {"negative", {5000, 5100, -3, 5200}, "row 3: s (MPa) is zero or negative (-3)"},
        {"zero", {0, 5100, 5200, 5300}, "row 1: s (MPa) is zero or negative (0)"},
        {"two", {5000, 5100}, "fewer than 3 values"},
        {"equal", {5000, 5000, 5000}, "all values are equal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Analysis::StrengthData data;
        int line = 0;
        // A nullopt stress stands for a cell that is not a number. Every row has rate 100, so
        // there is one group.
        for (auto s : c.stresses) data.rows.push_back(AnalysisRow(++line, s, 100));
        const auto a = Analysis::AnalyseStrength(data, {});
        ASSERT_EQ(a.groups.size(), 1u);
        EXPECT_FALSE(a.groups[0].weibull.fit);
        EXPECT_EQ(a.groups[0].weibull.reason, c.reason);
        EXPECT_FALSE(a.groups[0].unbiasedShape.value);
        EXPECT_TRUE(std::isfinite(a.groups[0].stats.mean));
        EXPECT_TRUE(std::isfinite(a.groups[0].stats.standardDeviation));
    }
}

TEST(StrengthAnalysis, UnbiasedShapeStandsBesideTheMaximumLikelihoodShape) {
    Analysis::StrengthData data;
    const double v[] = {4200, 4700, 4900, 5100, 5600};
    for (int i = 0; i < 5; ++i) data.rows.push_back(AnalysisRow(i + 1, v[i], 100));
    const auto a = Analysis::AnalyseStrength(data, {});
    ASSERT_TRUE(a.groups[0].weibull.fit);
    const double mle = a.groups[0].weibull.fit->shape.value;
    // For five values the expected unbiased shape is the MLE shape × 3 / 4.32.
    EXPECT_NEAR(*a.groups[0].unbiasedShape.value, mle * 3 / 4.32, 1e-12);
    EXPECT_FALSE(Analysis::UnbiasingMethod().isEmpty());
}

// Group values whose logarithms lie exactly on ln v = c + slope ln rate:
// every regression gives the slope itself.
Analysis::StrengthData AnalysisOnALine(double slope, RateKind kind, const std::vector<double>& rates) {
    // Three rows per rate, spread by -0.05, 0 and +0.05 in the logarithm. The median sits on the
    // line, and the spreads cancel in every regression.
    Analysis::StrengthData data;
    int line = 0;
    for (double rate : rates)
        for (double spread : {-0.05, 0.0, 0.05}) {
            const double v = std::exp(std::log(5000) + slope * std::log(rate) + spread);
            data.rows.push_back(AnalysisRow(++line, v, rate, kind));
        }
    return data;
}

TEST(StrengthAnalysis, FatigueOfPointsOnALineIsExactForBothKinds) {
    // n_d is 1/slope + 1 for bend speed (20) and 1/slope - 1 for stress rate (18).
    const double slope = 1.0 / 19;  // bend: n_d = 20; rate-controlled: n_d = 18
    for (auto [kind, nd] : {std::pair{RateKind::BendSpeed, 20.0}, {RateKind::StressRate, 18.0}}) {
        const auto a =
            Analysis::AnalyseStrength(AnalysisOnALine(slope, kind, {1, 10, 100, 1000}), {});
        const Analysis::FatigueResult& f = a.fatigue;
        ASSERT_TRUE(f.why.isEmpty()) << f.why.toStdString();
        EXPECT_NEAR(*f.allRows.nd.value, nd, 1e-9);
        EXPECT_NEAR(*f.medians.nd.value, nd, 1e-9);
        EXPECT_NEAR(f.medians.slopeStandardError, 0, 1e-12);
        EXPECT_NEAR(*f.pooled.nd.value, nd, 1e-5);
        // Four rates × three rows give 12 points for the all-rows fit and 4 medians.
        EXPECT_EQ(f.allRows.points, 12u);
        EXPECT_EQ(f.medians.points, 4u);
        // The effective rate is twice the set rate here: the same slope, n_d = 1/slope - 1.
        EXPECT_NEAR(*f.effectiveRate.nd.value, 18.0, 1e-9);
    }
}

// Student's t quantile by bisection of its distribution function, the
// distribution function by Simpson's rule over the density.
double AnalysisStudentQuantile(double p, double dof) {
    // c normalises the t density. cdfAbove0 integrates it over [0, x] by Simpson's rule with 20000
    // intervals, using weights 1, 4, 2, …, 4, 1, and adds 0.5 for the negative half. This gives
    // the distribution function only for x ≥ 0, so p must be at least 0.5.
    const double c = std::tgamma((dof + 1) / 2) / (std::sqrt(dof * M_PI) * std::tgamma(dof / 2));
    auto density = [&](double t) { return c * std::pow(1 + t * t / dof, -(dof + 1) / 2); };
    auto cdfAbove0 = [&](double x) {
        const int n = 20000;
        double sum = density(0) + density(x);
        for (int i = 1; i < n; ++i) sum += density(x * i / n) * (i % 2 ? 4 : 2);
        return 0.5 + sum * x / n / 3;
    };
    // 100 halvings of [0, 50] bring the bracket far below the 1e-6 tolerance used.
    double lo = 0, hi = 50;
    for (int i = 0; i < 100; ++i) {
        const double mid = (lo + hi) / 2;
        (cdfAbove0(mid) < p ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

TEST(StrengthAnalysis, FatigueIntervalFromStudentsT) {
    // Medians off the line: ln v = 8.5 + 0.05 ln r + e with e = (0.02, -0.03, 0.01, 0.0).
    const double rates[] = {1, 10, 100, 1000};
    const double noise[] = {0.02, -0.03, 0.01, 0.0};
    Analysis::StrengthData data;
    int line = 0;
    // Three rows per rate around each median, so the medians carry exactly the noise e.
    for (int j = 0; j < 4; ++j)
        for (double spread : {-0.04, 0.0, 0.04})
            data.rows.push_back(AnalysisRow(
                ++line, std::exp(8.5 + 0.05 * std::log(rates[j]) + noise[j] + spread), rates[j]));
    const auto f = Analysis::AnalyseStrength(data, {}).fatigue;

    // The reference line through the four medians, by hand.
    double x[4], y[4], mx = 0, my = 0;
    for (int j = 0; j < 4; ++j) {
        x[j] = std::log(rates[j]);
        y[j] = 8.5 + 0.05 * x[j] + noise[j];
        mx += x[j] / 4;
        my += y[j] / 4;
    }
    double sxx = 0, sxy = 0;
    // Ordinary least squares: b = sxy / sxx.
    for (int j = 0; j < 4; ++j) sxx += (x[j] - mx) * (x[j] - mx), sxy += (x[j] - mx) * (y[j] - my);
    const double b = sxy / sxx, a0 = my - b * mx;
    double sse = 0;
    for (int j = 0; j < 4; ++j) sse += std::pow(y[j] - a0 - b * x[j], 2);
    // The slope's standard error divides the residual sum by 4 - 2 = 2 degrees of freedom.
    const double se = std::sqrt(sse / 2 / sxx);
    const double t = AnalysisStudentQuantile(0.975, 2);
    // The reference is the 0.975 quantile for two degrees of freedom, matching the four medians.
    EXPECT_NEAR(t, 4.302652729911275, 1e-6);  // the printed table's 4.303

    EXPECT_NEAR(f.medians.slope, b, 1e-12);
    EXPECT_NEAR(f.medians.slopeStandardError, se, 1e-12);
    EXPECT_NEAR(*f.medians.nd.value, 1 / b + 1, 1e-9);
    // The lower n_d comes from the upper slope bound b + t·se. The upper n_d needs b - t·se > 0,
    // or it stays open with a reason.
    EXPECT_NEAR(*f.medians.ndLower.value, 1 / (b + t * se) + 1, 1e-6);
    if (b - t * se > 0) {
        EXPECT_NEAR(*f.medians.ndUpper.value, 1 / (b - t * se) + 1, 1e-6);
    } else {
        EXPECT_FALSE(f.medians.ndUpper.value);
        EXPECT_EQ(f.medians.ndUpper.reason, "open: the slope's lower bound reaches 0");
    }
    // Twelve rows: ten degrees of freedom for the line over every row.
    EXPECT_EQ(f.allRows.points, 12u);
}

TEST(StrengthAnalysis, FatigueWithoutAnIntervalOrWithoutAnyFigure) {
    // A weak slope over much scatter: the lower slope bound falls below 0.
    {
        Analysis::StrengthData data;
        int line = 0;
        // A slope of 0.01 against noise up to 0.12 lets b - t·se fall to 0 or below. The upper n_d
        // then stays open while the value and the lower bound remain.
        const double rates[] = {1, 10, 100};
        const double noise[] = {0.1, -0.12, 0.08};
        for (int j = 0; j < 3; ++j)
            for (double spread : {-0.04, 0.0, 0.04})
                data.rows.push_back(AnalysisRow(
                    ++line, std::exp(8.5 + 0.01 * std::log(rates[j]) + noise[j] + spread),
                    rates[j]));
        const auto f = Analysis::AnalyseStrength(data, {}).fatigue;
        ASSERT_TRUE(f.medians.nd.value);
        EXPECT_FALSE(f.medians.ndUpper.value);
        EXPECT_EQ(f.medians.ndUpper.reason, "open: the slope's lower bound reaches 0");
        EXPECT_TRUE(f.medians.ndLower.value);
    }
    // Two rate groups: the value alone.
    {
        // Two rates leave no degree of freedom for the medians' line. 1/0.05 + 1 = 21 is given
        // without bounds, by both the median and the pooled fit.
        const auto f =
            Analysis::AnalyseStrength(AnalysisOnALine(0.05, RateKind::BendSpeed, {10, 100}), {})
                .fatigue;
        EXPECT_NEAR(*f.medians.nd.value, 21, 1e-9);
        EXPECT_FALSE(f.medians.ndLower.value);
        EXPECT_EQ(f.medians.ndUpper.reason, "two rate groups give n_d without an interval");
        EXPECT_NEAR(*f.pooled.nd.value, 21, 1e-5);
        EXPECT_FALSE(f.pooled.ndUpper.value);
    }
    // Three groups whose rates span less than a factor of 3.
    {
        // The rates 10 to 20 span only a factor of 2, so no interval is given.
        const auto f = Analysis::AnalyseStrength(
                           AnalysisOnALine(0.05, RateKind::BendSpeed, {10, 15, 20}), {})
                           .fatigue;
        EXPECT_TRUE(f.medians.nd.value);
        EXPECT_EQ(f.medians.ndLower.reason, "the rates span less than a factor of 3");
    }
    // One rate; mixed kinds; no rate at all.
    {
        // A single rate gives no slope. Adding a stress-rate row mixes kinds. Clearing every set
        // rate leaves nothing to regress. Each case must leave why non-empty.
        auto data = AnalysisOnALine(0.05, RateKind::BendSpeed, {10});
        EXPECT_FALSE(Analysis::AnalyseStrength(data, {}).fatigue.why.isEmpty());
        data.rows.push_back(AnalysisRow(50, 5000, 100, RateKind::StressRate));
        EXPECT_TRUE(Analysis::AnalyseStrength(data, {}).fatigue.why.contains(QStringLiteral("mix")));
        for (auto& r : data.rows) r.setRate.reset();
        EXPECT_FALSE(Analysis::AnalyseStrength(data, {}).fatigue.why.isEmpty());
    }
}

// The pooled log-likelihood summed from the Weibull density, maximised over
// (m, a, b) by coordinate-wise golden-section search, and its profile in b.
double AnalysisPooledLogLikelihood(const std::vector<std::vector<double>>& v,
                                   const std::vector<double>& rates, double m, double a,
                                   double b) {
    // Each value is scored with the Weibull log density, ln(m/s) + (m - 1) ln(x/s) - (x/s)^m,
    // where the scale s = exp(a + b ln rate) for its group's rate.
    double sum = 0;
    for (size_t j = 0; j < v.size(); ++j) {
        const double scale = std::exp(a + b * std::log(rates[j]));
        for (double x : v[j])
            sum += std::log(m / scale) + (m - 1) * std::log(x / scale) - std::pow(x / scale, m);
    }
    return sum;
}

double AnalysisGolden(const std::function<double(double)>& f, double lo, double hi, double* at) {
    // Golden-section search for a maximum: r ≈ 0.618 places c and d symmetrically, and each step
    // keeps the side with the larger value. The step reuses one old point and needs one new
    // evaluation, and stops once the bracket is under 1e-10 wide.
    const double r = (std::sqrt(5.0) - 1) / 2;
    double c = hi - r * (hi - lo), d = lo + r * (hi - lo);
    double fc = f(c), fd = f(d);
    while (hi - lo > 1e-10) {
        if (fc > fd)
            hi = d, d = c, fd = fc, c = hi - r * (hi - lo), fc = f(c);
        else
            lo = c, c = d, fc = fd, d = lo + r * (hi - lo), fd = f(d);
    }
    *at = (lo + hi) / 2;
    return f(*at);
}

// For fixed b: the best a in closed form and m by golden section.
double AnalysisProfileOfB(const std::vector<std::vector<double>>& v,
                          const std::vector<double>& rates, double b, double* mOut, double* aOut) {
    // For fixed m and b the likelihood peaks where exp(a·m) is the mean of (x / rate^b)^m. That
    // gives a = ln(s/n) / m, so only m needs a search, over [0.5, 60].
    auto bestA = [&](double m) {
        double s = 0, n = 0;
        for (size_t j = 0; j < v.size(); ++j)
            for (double x : v[j]) s += std::pow(x / std::pow(rates[j], b), m), n += 1;
        return std::log(s / n) / m;
    };
    double m = 0;
    const double best = AnalysisGolden(
        [&](double mm) { return AnalysisPooledLogLikelihood(v, rates, mm, bestA(mm), b); }, 0.5,
        60, &m);
    if (mOut)
        *mOut = m, *aOut = bestA(m);
    return best;
}

TEST(StrengthAnalysis, PooledFitMatchesAnIndependentOptimisation) {
    const std::vector<double> rates = {1, 10, 100};
    const std::vector<std::vector<double>> v = {{4510, 4890, 5020, 5240, 4700},
                                                {5020, 5260, 5480, 4950, 5610},
                                                {5400, 5950, 5700, 6100, 5550}};
    // 0.95 is the confidence level of the pooled fit's bounds on b.
    const auto pooled = Analysis::FitPooledWeibull(v, rates, 0.95);
    ASSERT_TRUE(pooled);

    double b = 0;
    // The outer search over b in [-0.5, 0.5] maximises the profile. The inner calls then recover
    // the best m and a at that b.
    const double top = AnalysisGolden(
        [&](double bb) { return AnalysisProfileOfB(v, rates, bb, nullptr, nullptr); }, -0.5, 0.5,
        &b);
    double m = 0, a = 0;
    AnalysisProfileOfB(v, rates, b, &m, &a);
    EXPECT_NEAR(pooled->b, b, 1e-6 * std::fabs(b));
    EXPECT_NEAR(pooled->shape, m, 1e-6 * m);
    EXPECT_NEAR(pooled->a, a, 1e-6 * std::fabs(a));
    EXPECT_NEAR(pooled->logLikelihood, top, 1e-6 * std::fabs(top));

    // Where the profile falls by chi-squared(1, 0.95)/2 = 3.841459/2.
    const double floor = top - 3.841458820694124 / 2;
    // Bisection between a b inside the interval (profile above the floor) and one outside. Sixty
    // halvings of a 0.5-wide bracket settle it to about 4e-19.
    auto bound = [&](double inside, double outside) {
        for (int i = 0; i < 60; ++i) {
            const double mid = (inside + outside) / 2;
            (AnalysisProfileOfB(v, rates, mid, nullptr, nullptr) > floor ? inside : outside) = mid;
        }
        return (inside + outside) / 2;
    };
    ASSERT_TRUE(pooled->bLower.value && pooled->bUpper.value);
    EXPECT_NEAR(*pooled->bLower.value, bound(b, b - 0.5), 1e-4 * b);
    EXPECT_NEAR(*pooled->bUpper.value, bound(b, b + 0.5), 1e-4 * b);
}

TEST(WeibullPlotData, PointsAtBenardRanksAndABandAroundTheFittedLine) {
    Analysis::GroupResult g;
    // The values are unsorted on purpose: the plot points must come out in ascending order.
    g.values = {5600, 4200, 5100, 4900, 4700};
    g.weibull = Analysis::FitWeibull(g.values, 0.95);
    ASSERT_TRUE(g.weibull.fit);
    const auto plot = Analysis::MakeWeibullPlotData(g, 0.95);
    ASSERT_EQ(plot.points.size(), 5u);
    EXPECT_EQ(plot.points[0].value, 4200);
    // The smallest of five values sits at (1 - 0.3) / (5 + 0.4) = 0.7 / 5.4.
    EXPECT_NEAR(plot.points[0].probability, 0.7 / 5.4, 1e-15);
    EXPECT_EQ(plot.points[4].value, 5600);
    ASSERT_GE(plot.band.size(), 20u);
    // The band spans probabilities 0.005 to 0.995, with at least 20 points.
    EXPECT_NEAR(plot.band.front().probability, 0.005, 1e-12);
    EXPECT_NEAR(plot.band.back().probability, 0.995, 1e-12);
    const Analysis::WeibullFit& fit = *g.weibull.fit;
    for (const auto& p : plot.band) {
        // The MLE quantile, and bounds on either side of it.
        const double q = fit.scale.value * std::pow(-std::log1p(-p.probability), 1 / fit.shape.value);
        EXPECT_NEAR(p.fitted, q, 1e-9 * q);
        EXPECT_LT(p.lower, p.fitted);
        EXPECT_GT(p.upper, p.fitted);
    }
    // At 10 % the band is the fit's own B10 bounds.
    const double probabilities[] = {0.10};
    // WeibullQuantiles at p = 0.10 on the same values must give the same bounds the fit gives for
    // B10.
    const auto b10 = Analysis::WeibullQuantiles(g.values, probabilities, 0.95);
    ASSERT_EQ(b10.size(), 1u);
    EXPECT_NEAR(*b10[0].lower.value, *fit.b10.lower.value, 1e-9 * fit.b10.value);
    EXPECT_NEAR(*b10[0].upper.value, *fit.b10.upper.value, 1e-9 * fit.b10.value);
    // At p = 1 - e^-1, ln(-ln(1 - p)) = ln 1 = 0.
    EXPECT_NEAR(Analysis::WeibullY(1 - std::exp(-1.0)), 0, 1e-15);

    // A group without a fit yields no plot points.
    g.weibull = {std::nullopt, "fewer than 3 values"};
    EXPECT_TRUE(Analysis::MakeWeibullPlotData(g, 0.95).points.empty());
}

}  // namespace
