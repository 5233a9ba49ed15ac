/*
 * Fits a straight line by plain or weighted least squares and keeps each statistic at its fixed
 * position. Regression names the results and decides whether the weights apply, then RunFit builds
 * six weighted sums and derives from them the means, correlation, slope, intercept and residual
 * statistics, storing each as soon as it is known. Divide, Root and Checked raise
 * ArithmeticFailure on a zero divisor, a negative root or a non-finite value; Regression catches
 * it and returns what was stored, and Text shows "--" for the rest.
 */
#include "loadcell/Regression.h"

#include <cmath>

#include "seams/Services.h"
#include "params/NumberText.h"

namespace Math {

namespace {

// Index 0 is blank so that each name sits at its Fit position, e.g. kNames[Fit::c] is "c".
constexpr std::array<const char*, kResultCount + 1> kNames = {
    "", "m", "delm", "c", "delc", "b", "delb", "xbar", "resid", "gamma", "Xsos", "MSE", "N"};

// Raised inside the fit when a step cannot be computed; never leaves it.
struct ArithmeticFailure {};

double Checked(double value) {
    if (!std::isfinite(value))
        throw ArithmeticFailure{};
    return value;
}

double Divide(double numerator, double denominator) {
    if (denominator == 0)
        throw ArithmeticFailure{};
    return Checked(numerator / denominator);
}

double Root(double value) {
    if (value < 0)
        throw ArithmeticFailure{};
    return Checked(std::sqrt(value));
}

struct Sums {
    double S = 0, Sx = 0, Sy = 0, Sxx = 0, Syy = 0, Sxy = 0;
};

// A sum that overflowed or took in a value that is no number makes every
// result after it meaningless, the means included.
void CheckSums(const Sums& s) {
    for (double sum : {s.S, s.Sx, s.Sy, s.Sxx, s.Syy, s.Sxy}) Checked(sum);
}

// Weights apply only when asked for, sigma covers all n points and no sigma is zero; otherwise
// every weight stays 1.
bool UseWeights(std::span<const double> sigma, size_t n, bool weighted) {
    if (!weighted || sigma.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (sigma[i] == 0)
            return false;
    return true;
}

// The fit's steps in order; each result is set as soon as it is known.
void RunFit(std::span<const double> x, std::span<const double> y, std::span<const double> sigma,
            RegressionResults& r) {
    const size_t n = std::min(x.size(), y.size());
    std::vector<double> w(n, 1.0);
    if (r.weighted)
        for (size_t i = 0; i < n; ++i) w[i] = Checked((1 / sigma[i]) / sigma[i]);

    Sums s;
    for (size_t i = 0; i < n; ++i) {
        s.S += w[i];
        s.Sx += w[i] * x[i];
        s.Sy += w[i] * y[i];
        s.Sxx += w[i] * x[i] * x[i];
        s.Syy += w[i] * y[i] * y[i];
        s.Sxy += w[i] * x[i] * y[i];
    }
    CheckSums(s);
    // With no points S is 0, so this Divide throws and every result stays "--".
    const double xbar = Divide(s.Sx, s.S);
    r.values[Fit::xbar] = xbar;
    const double ybar = Divide(s.Sy, s.S);

    // Correlation coefficient; when every x is equal its x term is 0 and the division throws,
    // leaving only xbar set.
    r.values[Fit::gamma] = Divide(s.Sxy - s.Sx * s.Sy / s.S,
                                  Root((s.Syy - s.Sy * s.Sy / s.S) * (s.Sxx - s.Sx * s.Sx / s.S)));

    // Worked case, unweighted points (0,1) and (1,3): S=2, Sx=1, Sxx=1, Sxy=3, xbar=0.5, ybar=2,
    // so Sw=0.5, m=(3−2)/0.5=2 and c=2−2·0.5=1.
    const double Sw = Checked(s.Sxx - 2 * xbar * s.Sx + xbar * xbar * s.S);
    const double m = Divide(s.Sxy - s.Sy * xbar, Sw);
    r.values[Fit::m] = m;
    const double c = Checked(ybar - m * xbar);
    r.values[Fit::c] = c;
    r.values[Fit::b] = ybar;

    // R is the weighted sum of squared residuals; Xsos is the unweighted spread of x about xbar.
    double R = 0;
    double Xsos = 0;
    for (size_t i = 0; i < n; ++i) {
        const double e = y[i] - m * x[i] - c;
        R += w[i] * e * e;
        Xsos += (x[i] - xbar) * (x[i] - xbar);
    }
    R = Checked(R);
    r.values[Fit::Xsos] = Checked(Xsos);

    const double N = double(n);
    // The standard errors divide by N−2, so they need 3 points or more; with the two points above
    // they stay "--" while resid is 0.
    if (n >= 3) {
        r.values[Fit::delm] = Root(R / Sw / (N - 2));
        r.values[Fit::delc] = Root((xbar * xbar / Sw + 1 / s.S) * R / (N - 2));
        r.values[Fit::delb] = Root(Divide(R / (N - 2), s.S));
    }
    const double resid = Divide(N * R, s.S);
    r.values[Fit::resid] = resid;
    if (n > 2)
        r.values[Fit::MSE] = resid / (N - 2);
    r.values[Fit::N] = N;
}

}  // namespace

QString RegressionResults::Text(int index) const {
    return values[index] ? NumberText(*values[index]) : QStringLiteral("--");
}

RegressionResults Regression(std::span<const double> x, std::span<const double> y,
                             std::span<const double> sigma, bool weighted, bool report) {
    RegressionResults r;
    for (int i = 1; i <= kResultCount; ++i) r.names[i] = QString::fromLatin1(kNames[i]);
    r.count = kResultCount;
    r.weighted = UseWeights(sigma, std::min(x.size(), y.size()), weighted);
    try {
        RunFit(x, y, sigma, r);
    } catch (const ArithmeticFailure&) {
        // The results computed so far stand; the rest stay "--". A failed
        // fit ends before its report: there is no line to show.
        return r;
    }
    // Reached only when RunFit finished, so a report never shows a partial fit.
    if (report)
        MsgBox(RegressionReport(r), Mb::OkOnly, QString());
    return r;
}

QString RegressionReport(const RegressionResults& r) {
    using namespace Fit;
    return QString(r.weighted ? "Results are weighted" : "Results not weighted") +
           "\r\ny=mx+c:  m=" + r.Text(m) + " \u00B1" + r.Text(delm) +
           "\r\n               c=" + r.Text(c) + " \u00B1" + r.Text(delc) +
           "\r\n               b=" + r.Text(b) + " \u00B1" + r.Text(delb) +
           "\r\ncorrelation=" + r.Text(gamma) + " residual=" + r.Text(resid);
}

}  // namespace Math
