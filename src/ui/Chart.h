#pragma once
// The charts the load-cell windows share: an x–y chart of one or more
// series with titled axes that fit their data, and copying a chart into the
// large plot window. The force plots of the tensile runs use it too.
//
// A chart of several series keeps its data as a table: rows of one (x, y)
// pair per series, where a null pair is not drawn. A point can so be in
// every series but shown in one of them, and a series with nulls in the
// middle is drawn as separate pieces, never joined across the gap.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <vector>

class QChart;
class QChartView;
class QObject;
class QWidget;

namespace Chart {

struct TablePoint {
    double x = 0;
    double y = 0;
    bool null = true;
};

struct SeriesLook {
    bool lines = false;       // connecting lines between neighbouring points
    bool markers = true;      // a filled circle at every point
    QColor fill;              // the markers' fill; invalid: the chart's default
    QColor outline = Qt::black;     // the markers' outline
    int markerSize = 8;             // pixels
    QColor lineColour = Qt::black;  // the connecting lines
    bool regression = false;  // a least-squares line through the series' points
};

// The data and look of a chart of several series. `points[j]` is series j
// (0-based); every series has the same number of rows.
struct SeriesTable {
    std::vector<std::vector<TablePoint>> points;
    std::vector<SeriesLook> looks;
    int Rows() const { return points.empty() ? 0 : int(points.front().size()); }
};

// A chart view with an empty chart, no legend, antialiased.
QChartView* NewChartView(QWidget* parent, const QString& objectName);
// Replaces the chart's series by one series named `name` through `points`,
// drawn as dots (a calibration's points) or as a line, and fits the axes.
void SetPoints(QChart* chart, const QString& name, const QList<QPointF>& points, bool dots);
void SetAxisTitles(QChart* chart, const QString& xTitle, const QString& yTitle);
// Copies the series (names, points, style) and axis titles of `from` into `to`.
void CopyChart(const QChart* from, QChart* to);

// Makes `chart` a chart of `seriesCount` series with one row of nulls: the
// plot fills the control, markers without lines, yellow for series 1 and
// red for series 2, and a regression line on every series but the second.
void SetUpSeries(QChart* chart, int seriesCount);
// The chart's table; null for a chart that was not set up for several series.
SeriesTable* TableOf(QChart* chart);
const SeriesTable* TableOf(const QChart* chart);
// Gives every series `rows` rows, all null.
void SetRows(QChart* chart, int rows);
// Draws the table as it stands (after its points or looks changed) and
// fits the axes to the points that are not null.
void DrawTable(QChart* chart);
// The series number (1-based) a drawn piece of a table chart belongs to; 0
// for a regression line or a chart without a table.
int TableSeriesOf(const QObject* drawnSeries);

}  // namespace Chart
