#pragma once
// Maximum-likelihood fit of a two-parameter Weibull distribution, with the
// large-sample standard errors of both parameters.

#include <vector>

struct WeibullEstimate {
    double modulus = 0;
    double scale = 0;
    double modulusError = 0;  // standard error of the modulus
    double scaleError = 0;    // standard error of the scale
};

WeibullEstimate FitWeibull(const std::vector<double>& values);
