#pragma once
// The Analysis window's two charts, drawn on logarithmic scales: the Weibull
// probability plot (every group in its own colour: the values at their
// median ranks, the fitted line and its confidence band) and the fatigue
// plot (value against set rate: the rows, the group medians and the line
// fitted through all rows).
//
// Both charts plot logarithms on plain value axes and label the ticks with
// the values themselves: a logarithmic axis of Qt Charts labels only whole
// powers of ten, and failure stresses seldom span one.

#include <QColor>
#include <QPointF>
#include <QString>
#include <vector>

#include "analysis/StrengthAnalysis.h"
#include "analysis/StrengthData.h"
#include "analysis/WeibullPlotData.h"

class QChart;

namespace AnalysisCharts {

// Round values between `low` and `high` (both > 0) for the ticks of a
// logarithmic axis: powers of ten, or 1-2-5 steps, or finer, so that a
// handful fall in the range.
std::vector<double> LogTicks(double low, double high);

// The colour of group `index` in both charts.
QColor GroupColour(size_t index);

// The probabilities (in %) labelled on the Weibull plot's vertical axis.
std::vector<double> ProbabilityTicks();

QString QuantityTitle(Analysis::Quantity quantity);

// `plots` holds the plot data of each of the analysis's groups.
void DrawWeibullPlot(QChart* chart, const Analysis::StrengthAnalysis& analysis,
                     const std::vector<Analysis::WeibullPlotData>& plots);

// The fatigue plot's points as logarithms: worked out beside the analysis,
// off the window's thread, since a large file's rows are many.
struct FatiguePoints {
    struct Group {
        size_t group;               // index in the analysis's groups
        std::vector<QPointF> rows;  // (ln set rate, ln value), thinned to what is drawn
    };
    std::vector<Group> groups;
    std::vector<QPointF> medians;  // (ln set rate, ln group median)
    bool any = false;              // false: no row has a set rate
    double lnRateLow = 0, lnRateHigh = 0, lnValueLow = 0, lnValueHigh = 0;  // of all rows
};
FatiguePoints FatiguePlotPoints(const Analysis::StrengthAnalysis& analysis,
                                const Analysis::StrengthData& data);
void DrawFatiguePlot(QChart* chart, const Analysis::StrengthAnalysis& analysis,
                     const FatiguePoints& points);
// Empties a chart (no file could be analysed).
void ClearChart(QChart* chart);

}  // namespace AnalysisCharts
