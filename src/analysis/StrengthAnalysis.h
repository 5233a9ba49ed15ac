#pragma once
// The strength analysis of a data file's rows: groups (by set rate, by
// comment, or one group), per group the descriptive figures and the Weibull
// fits, and across groups the dynamic-fatigue parameter n_d.

#include <QString>
#include <optional>
#include <set>
#include <vector>

#include "analysis/StrengthData.h"
#include "analysis/WeibullFit.h"

namespace Analysis {

enum class Grouping { SetRate, Comment, None };
enum class Quantity { Stress, Strain };

struct AnalysisOptions {
    Grouping grouping = Grouping::SetRate;
    Quantity quantity = Quantity::Stress;
    double confidence = 0.95;
    // Rows the user leaves out (by their "N"), each with the reason given.
    std::vector<std::pair<int, QString>> excluded;
};

struct ExcludedRow {
    int line = 0;
    QString reason;   // the user's, or why the row cannot be used ("no stress")
};

struct GroupStats {
    size_t n = 0;
    double mean = 0, standardDeviation = 0, median = 0, minimum = 0, maximum = 0;
};

struct GroupResult {
    QString key;                  // "100 µm/s", the comment text, or "all rows"
    std::optional<double> setRate;   // when grouped by set rate (the rate of every row)
    RateKind rateKind = RateKind::None;
    std::vector<int> lines;       // the rows in the group ("N")
    std::vector<double> values;   // the quantity analysed, in row order
    GroupStats stats;
    WeibullResult weibull;        // fit or reason
    Figure unbiasedShape;         // small-N unbiased MLE shape (method in UnbiasingMethod())
    std::optional<double> medianEffectiveRate; // "s. nom" / "s. (MPa/s)" median
};

// One estimate of n_d from a regression of ln(value) on ln(rate).
struct FatigueLine {
    Figure nd, ndLower, ndUpper;  // missing with a reason: too few groups, open interval...
    double slope = 0, intercept = 0, slopeStandardError = 0;
    size_t points = 0;
    bool computed = false;
};

// One set-rate group as the fatigue figures saw it (the fatigue plot's points).
struct FatigueGroup {
    double rate = 0;
    std::vector<double> values;
    double median = 0;
};

struct FatigueResult {
    QString rateColumn;           // which rate was used ("v (µm/s)", "nom rate", ...)
    RateKind rateKind = RateKind::None;
    QString why;                  // non-empty: no fatigue figure at all, and why
    QString basis;                // which rows and groups the figures rest on
    FatigueLine allRows;          // every row on its group's set rate
    FatigueLine medians;          // the group medians on the set rates
    FatigueLine pooled;           // one Weibull shape across groups, by maximum likelihood
    FatigueLine effectiveRate;    // cross-check: medians on the median "s. nom" (bend)
    std::vector<FatigueGroup> groups;  // the set-rate groups, by rate; empty with `why`
};

struct StrengthAnalysis {
    AnalysisOptions options;
    FileLayout layout = FileLayout::Bend;
    std::vector<GroupResult> groups;
    std::vector<ExcludedRow> excluded;
    FatigueResult fatigue;
    QString conditions;           // fiber and coating diameters, groove angle, modulus law, rates
};

StrengthAnalysis AnalyseStrength(const StrengthData& data, const AnalysisOptions& options);

// The median of the values (the mean of the middle two for an even count); 0 for none.
double Median(std::vector<double> values);

// How the small-sample shape is unbiased, in words for the report.
QString UnbiasingMethod();

}  // namespace Analysis
