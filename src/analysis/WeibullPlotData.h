#pragma once
// What a Weibull probability plot of one group draws: the ordered values at
// their median ranks, and along the probability axis the fitted line with
// its confidence band (the profile-likelihood bounds of the quantile at each
// probability). The window's chart and the report's painter draw the same.

#include <vector>

#include "analysis/StrengthAnalysis.h"

namespace Analysis {

struct ProbabilityPoint {
    double value = 0;        // stress or strain
    double probability = 0;  // Benard's median rank
};

struct BandPoint {
    double probability = 0;
    double fitted = 0;       // the MLE quantile
    double lower = 0, upper = 0;  // its bounds; equal to `fitted` where a bound is missing
};

struct WeibullPlotData {
    std::vector<ProbabilityPoint> points;
    std::vector<BandPoint> band;   // probabilities from 0.5 % to 99.5 %, about 25 steps
};

// Empty when the group has no fit.
WeibullPlotData MakeWeibullPlotData(const GroupResult& group, double confidence);

// The plot's vertical coordinate: ln(-ln(1 - F)).
double WeibullY(double probability);

}  // namespace Analysis
