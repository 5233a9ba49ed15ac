/*
 * Builds what a Weibull probability plot draws for one group: the sorted values paired with
 * Benard's median ranks, and a band of maximum-likelihood quantiles with their profile bounds. The
 * band's probabilities come from inverting WeibullY, so its points sit at equal steps on the
 * ln(-ln(1-F)) axis rather than at equal steps of probability.
 */
#include "analysis/WeibullPlotData.h"

#include <algorithm>
#include <cmath>

namespace Analysis {

namespace {

constexpr double kBandFirst = 0.005;
constexpr double kBandLast = 0.995;
constexpr int kBandSteps = 25;

// Probabilities evenly spaced on the plot's vertical axis.
std::vector<double> BandProbabilities() {
    const double first = WeibullY(kBandFirst), last = WeibullY(kBandLast);
    std::vector<double> p;
    p.reserve(kBandSteps);
    for (int i = 0; i < kBandSteps; ++i) {
        // With i from 0 to 24, y runs from WeibullY(0.005) to WeibullY(0.995) in 24 equal gaps.
        const double y = first + (last - first) * i / (kBandSteps - 1);
        // p = 1 - exp(-exp(y)) inverts WeibullY; expm1 keeps the precision of probabilities near
        // zero.
        p.push_back(-std::expm1(-std::exp(y)));
    }
    return p;
}

}  // namespace

double WeibullY(double probability) {
    return std::log(-std::log1p(-probability));
}

WeibullPlotData MakeWeibullPlotData(const GroupResult& group, double confidence) {
    WeibullPlotData plot;
    if (!group.weibull.fit)
        return plot;
    std::vector<double> sorted = group.values;
    std::sort(sorted.begin(), sorted.end());
    plot.points.reserve(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        plot.points.push_back({sorted[i], BenardRank(i + 1, sorted.size())});

    const std::vector<double> probabilities = BandProbabilities();
    const std::vector<BoundedEstimate> quantiles =
        WeibullQuantiles(group.values, probabilities, confidence);
    // WeibullQuantiles is empty when the values cannot be fitted; the plot then keeps its points
    // but gets no band.
    if (quantiles.size() != probabilities.size())
        return plot;
    plot.band.reserve(quantiles.size());
    for (size_t i = 0; i < quantiles.size(); ++i) {
        const BoundedEstimate& q = quantiles[i];
        // A missing bound takes the fitted value, so the band closes onto the line there.
        plot.band.push_back({probabilities[i], q.value, q.lower.value.value_or(q.value),
                             q.upper.value.value_or(q.value)});
    }
    return plot;
}

}  // namespace Analysis
