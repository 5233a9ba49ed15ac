// The straight-line fit against an independent least-squares computation:
// centred sums in long double instead of the raw sums of the fit, and the
// standard errors from the residual variance and the centred design.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

#include "loadcell/Regression.h"
#include "support/ProgramFixture.h"

using namespace Math;

namespace {

struct Reference {
    long double m, delm, c, delc, b, delb, xbar, resid, gamma, Xsos, MSE;
};

// Weighted least squares written from the definitions on centred data.
Reference Independent(const std::vector<double>& x, const std::vector<double>& y,
                      const std::vector<double>& w) {
    const size_t n = x.size();
    long double W = 0, xm = 0, ym = 0;
    for (size_t i = 0; i < n; ++i) {
        W += w[i];
        xm += w[i] * (long double)x[i];
        ym += w[i] * (long double)y[i];
    }
    xm /= W;
    ym /= W;
    long double sxx = 0, syy = 0, sxy = 0, xsos = 0;
    for (size_t i = 0; i < n; ++i) {
        const long double dx = x[i] - xm, dy = y[i] - ym;
        sxx += w[i] * dx * dx;
        syy += w[i] * dy * dy;
        sxy += w[i] * dx * dy;
        xsos += dx * dx;
    }
    Reference r{};
    r.m = sxy / sxx;
    r.c = ym - r.m * xm;
    r.b = ym;
    r.xbar = xm;
    r.gamma = sxy / std::sqrt(sxx * syy);
    r.Xsos = xsos;
    // Residual sum of squares without forming residuals: Syy(1 - gamma²).
    const long double R = syy - sxy * sxy / sxx;
    const long double dof = (long double)n - 2;
    r.delm = std::sqrt(R / dof / sxx);
    r.delc = std::sqrt(R / dof * (1 / W + xm * xm / sxx));
    r.delb = std::sqrt(R / dof / W);
    r.resid = n * R / W;
    r.MSE = r.resid / dof;
    return r;
}

void ExpectClose(const RegressionResults& got, int index, long double want) {
    ASSERT_TRUE(got.Has(index)) << got.names[index].toStdString();
    const double tolerance = 1e-9 * std::max(1.0, double(std::fabs(want)));
    EXPECT_NEAR(got.Value(index), double(want), tolerance) << got.names[index].toStdString();
}

void ExpectMatches(const RegressionResults& got, const Reference& want, size_t n) {
    ExpectClose(got, Fit::m, want.m);
    ExpectClose(got, Fit::c, want.c);
    ExpectClose(got, Fit::b, want.b);
    ExpectClose(got, Fit::xbar, want.xbar);
    ExpectClose(got, Fit::gamma, want.gamma);
    ExpectClose(got, Fit::Xsos, want.Xsos);
    // The spreads are small next to the values they come from; they are
    // held to the same relative accuracy of their own size.
    for (auto [index, value] : {std::pair{Fit::delm, want.delm},
                                {Fit::delc, want.delc},
                                {Fit::delb, want.delb},
                                {Fit::resid, want.resid},
                                {Fit::MSE, want.MSE}}) {
        ASSERT_TRUE(got.Has(index)) << got.names[index].toStdString();
        EXPECT_NEAR(got.Value(index), double(value), 1e-9 * double(std::fabs(value)))
            << got.names[index].toStdString();
    }
    EXPECT_EQ(got.Value(Fit::N), double(n));
}

// A load-cell-like set: loads 0 to 50 N, 35 au/N over 150 au, noisy.
void NoisyLine(size_t n, uint64_t seed, std::vector<double>& x, std::vector<double>& y,
               std::vector<double>& sigma) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> spread(0.5, 3.0);
    x.clear();
    y.clear();
    sigma.clear();
    for (size_t i = 0; i < n; ++i) {
        const double load = 50.0 * double(i) / double(n - 1) + 0.37 * double(i % 3);
        const double s = spread(random);
        std::normal_distribution<double> noise(0, s);
        x.push_back(load);
        y.push_back(35.0 * load + 150.0 + noise(random));
        sigma.push_back(s);
    }
}

}  // namespace

TEST(Regression, NamesAndCountAreFixed) {
    const RegressionResults r = Regression(std::vector<double>{}, std::vector<double>{}, {}, false);
    EXPECT_EQ(r.count, 12);
    const QStringList names{"m",    "delm",  "c",     "delc", "b",   "delb",
                            "xbar", "resid", "gamma", "Xsos", "MSE", "N"};
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(r.names[i], names[i - 1]);
        EXPECT_EQ(r.Text(i), "--") << "no points, nothing computed";
    }
}

TEST(Regression, UnweightedMatchesIndependentLeastSquares) {
    for (size_t n : {3u, 7u, 30u}) {
        std::vector<double> x, y, sigma;
        NoisyLine(n, 11 + n, x, y, sigma);
        const RegressionResults got = Regression(x, y, sigma, false);
        EXPECT_FALSE(got.weighted);
        ExpectMatches(got, Independent(x, y, std::vector<double>(n, 1.0)), n);
    }
}

TEST(Regression, WeightedMatchesIndependentLeastSquares) {
    for (size_t n : {4u, 12u, 30u}) {
        std::vector<double> x, y, sigma;
        NoisyLine(n, 97 + n, x, y, sigma);
        std::vector<double> w;
        for (double s : sigma) w.push_back(1 / (s * s));
        const RegressionResults got = Regression(x, y, sigma, true);
        EXPECT_TRUE(got.weighted);
        ExpectMatches(got, Independent(x, y, w), n);
        // The weights change the answer: the fit is not the unweighted one.
        EXPECT_NE(got.Value(Fit::m), Regression(x, y, sigma, false).Value(Fit::m));
    }
}

TEST(Regression, ExactLineHasNoSpreadAndFullCorrelation) {
    const std::vector<double> x{1, 2, 3};
    for (double slope : {2.0, -2.0}) {
        const std::vector<double> y{slope * 1 + 1, slope * 2 + 1, slope * 3 + 1};
        const RegressionResults r = Regression(x, y, {}, false);
        EXPECT_DOUBLE_EQ(r.Value(Fit::m), slope);
        EXPECT_DOUBLE_EQ(r.Value(Fit::c), 1);
        EXPECT_EQ(r.Value(Fit::delm), 0);
        EXPECT_EQ(r.Value(Fit::delc), 0);
        EXPECT_EQ(r.Value(Fit::delb), 0);
        EXPECT_EQ(r.Value(Fit::resid), 0);
        EXPECT_DOUBLE_EQ(r.Value(Fit::gamma), slope > 0 ? 1 : -1);
        EXPECT_DOUBLE_EQ(r.Value(Fit::xbar), 2);
        EXPECT_DOUBLE_EQ(r.Value(Fit::b), slope * 2 + 1) << "unit weights: b is the mean of y";
    }
}

TEST(Regression, TwoPointsGiveTheLineButNoErrors) {
    const RegressionResults r =
        Regression(std::vector<double>{1, 3}, std::vector<double>{10, 16}, {}, false);
    EXPECT_DOUBLE_EQ(r.Value(Fit::m), 3);
    EXPECT_DOUBLE_EQ(r.Value(Fit::c), 7);
    for (int i : {Fit::delm, Fit::delc, Fit::delb, Fit::MSE}) EXPECT_EQ(r.Text(i), "--");
    EXPECT_EQ(r.Value(Fit::N), 2);
    EXPECT_TRUE(r.Has(Fit::resid));
}

TEST(Regression, ArithmeticFailureKeepsWhatWasComputed) {
    // All x equal: the mean of x is known, nothing after it is.
    const RegressionResults same =
        Regression(std::vector<double>{2, 2, 2}, std::vector<double>{1, 5, 9}, {}, false);
    EXPECT_DOUBLE_EQ(same.Value(Fit::xbar), 2);
    for (int i : {Fit::m, Fit::c, Fit::b, Fit::gamma, Fit::delm, Fit::resid, Fit::N})
        EXPECT_EQ(same.Text(i), "--") << same.names[i].toStdString();
    // One point: the same.
    const RegressionResults one =
        Regression(std::vector<double>{4}, std::vector<double>{7}, {}, false);
    EXPECT_DOUBLE_EQ(one.Value(Fit::xbar), 4);
    EXPECT_EQ(one.Text(Fit::m), "--");
    // A value that is not finite stops the fit as well.
    const RegressionResults nan =
        Regression(std::vector<double>{1, 2, NAN}, std::vector<double>{1, 2, 3}, {}, false);
    EXPECT_EQ(nan.Text(Fit::m), "--");
}

class RegressionReportTest : public ProgramFixture {};

TEST_F(RegressionReportTest, ReportSaysWhetherWeightsWereUsed) {
    const std::vector<double> x{0, 1, 2, 3}, y{1, 3.5, 4.5, 7};
    dialogs.Expect("Results are weighted");
    Regression(x, y, std::vector<double>{1, 2, 1, 2}, true, true);
    const QString text = dialogs.Last().text;
    EXPECT_TRUE(text.contains("\r\ny=mx+c:  m=")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\n               c=")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\ncorrelation=")) << text.toStdString();
    EXPECT_TRUE(text.contains(" residual=")) << text.toStdString();
    EXPECT_EQ(dialogs.Last().style, Mb::OkOnly);

    // One sigma of 0: the fit is unweighted and says so.
    dialogs.Expect("Results not weighted");
    const RegressionResults r = Regression(x, y, std::vector<double>{1, 0, 1, 2}, true, true);
    EXPECT_FALSE(r.weighted);
    EXPECT_EQ(r.Value(Fit::m), Regression(x, y, {}, false).Value(Fit::m));
    EXPECT_TRUE(
        dialogs.Last().text.contains("m=" + r.Text(Fit::m) + " \u00B1" + r.Text(Fit::delm)));

    // Two points: the errors are shown as "--".
    dialogs.Expect("Results not weighted");
    Regression(std::vector<double>{0, 1}, std::vector<double>{1, 2}, {}, false, true);
    EXPECT_TRUE(dialogs.Last().text.contains(" \u00B1--")) << dialogs.Last().text.toStdString();
}

// A fit that fails ends before its report, and nothing after the failure is
// set: a sum that overflowed or took in a value that is no number leaves even
// the means unknown.
TEST_F(RegressionReportTest, FailedFitShowsNoReportAndLeavesTheRestUnset) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
        std::optional<double> xbar;  // known when the failure comes after it
    };
    const std::vector<Case> cases = {
        {"no points", {}, {}, std::nullopt},
        {"one point", {4}, {7}, 4.0},
        {"all x equal", {2, 2, 2}, {1, 5, 9}, 2.0},
        {"x squared overflows", {1e155, 2e155, 3e155}, {1, 2, 3}, std::nullopt},
        {"no number in y", {1, 2, 3}, {1, NAN, 3}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RegressionResults r = Regression(c.x, c.y, {}, false, true);
        EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
        if (c.xbar) {
            EXPECT_DOUBLE_EQ(r.Value(Fit::xbar), *c.xbar);
        } else {
            EXPECT_EQ(r.Text(Fit::xbar), "--");
        }
        for (int i : {Fit::m, Fit::delm, Fit::c, Fit::delc, Fit::b, Fit::delb, Fit::resid,
                      Fit::gamma, Fit::Xsos, Fit::MSE, Fit::N})
            EXPECT_EQ(r.Text(i), "--") << r.names[i].toStdString();
        dialogs.shown.clear();
    }
}
