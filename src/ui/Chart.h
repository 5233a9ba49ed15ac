#pragma once
// The charts the load-cell windows share: an x–y chart of one or more
// series with titled axes that fit their data, and copying a chart into the
// large plot window. The force plots of the tensile runs use it too.

#include <QList>
#include <QPointF>
#include <QString>

class QChart;
class QChartView;
class QWidget;

namespace Chart {

// A chart view with an empty chart, no legend, antialiased.
QChartView* NewChartView(QWidget* parent, const QString& objectName);
// Replaces the chart's series by one series named `name` through `points`,
// drawn as dots (a calibration's points) or as a line, and fits the axes.
void SetPoints(QChart* chart, const QString& name, const QList<QPointF>& points, bool dots);
void SetAxisTitles(QChart* chart, const QString& xTitle, const QString& yTitle);
// Copies the series (names, points, style) and axis titles of `from` into `to`.
void CopyChart(const QChart* from, QChart* to);

}  // namespace Chart
