#pragma once
// The report's two plots, drawn with QPainter as vectors into a rectangle:
// the Weibull probability plot of every group (points, fitted lines, shaded
// bounds) and the fatigue plot (ln value on ln rate: the rows, the group
// medians and the fitted lines).

#include <QRectF>

#include "analysis/StrengthAnalysis.h"

class QPainter;

namespace Analysis {

void DrawWeibullPlot(QPainter& painter, const QRectF& area, const StrengthAnalysis& analysis);
void DrawFatiguePlot(QPainter& painter, const QRectF& area, const StrengthAnalysis& analysis);

}  // namespace Analysis
