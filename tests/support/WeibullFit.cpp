#include "support/WeibullFit.h"

#include <cmath>

namespace {

// The likelihood equation for the modulus, on values scaled to a geometric
// mean of 1 (keeps x^m in range); it rises with m.
double Score(const std::vector<double>& logs, double m) {
    double sum = 0, weighted = 0, meanLog = 0;
    for (double l : logs) {
        const double w = std::exp(m * l);
        sum += w;
        weighted += w * l;
        meanLog += l;
    }
    return weighted / sum - 1 / m - meanLog / double(logs.size());
}

}  // namespace

WeibullEstimate FitWeibull(const std::vector<double>& values) {
    WeibullEstimate fit;
    if (values.size() < 2)
        return fit;
    double center = 0;
    for (double v : values) center += std::log(v);
    center /= double(values.size());
    std::vector<double> logs;
    for (double v : values) logs.push_back(std::log(v) - center);

    double low = 0.01, high = 1000;
    for (int i = 0; i < 200; ++i) {
        const double mid = std::sqrt(low * high);
        (Score(logs, mid) > 0 ? high : low) = mid;
    }
    const double m = std::sqrt(low * high);
    double sum = 0;
    for (double l : logs) sum += std::exp(m * l);
    const double n = double(values.size());
    fit.modulus = m;
    fit.scale = std::exp(center) * std::pow(sum / n, 1 / m);
    // Var(m) = 0.608 m² / N, Var(ln scale) = 1.109 / (m² N).
    fit.modulusError = std::sqrt(0.608 / n) * m;
    fit.scaleError = fit.scale * std::sqrt(1.109 / n) / m;
    return fit;
}
