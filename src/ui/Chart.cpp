/*
 * Builds Qt Charts series for two kinds of chart. One is a single-series chart set by SetPoints.
 * The other is a table chart, whose SeriesTable lives in a TableHolder child of the chart and is
 * redrawn from scratch by DrawTable. Each series is attached to one shared bottom axis and one
 * shared left value axis, created on first use by Axis, and the axes are then fitted to the points
 * with a small margin. Drawn pieces of a table chart carry their 1-based series number as a
 * dynamic property, which TableSeriesOf reads back.
 */
#include "ui/Chart.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace Chart {

namespace {

// Reuses the first axis of that orientation, or else creates one owned by the chart, so repeated
// calls share one axis per direction.
QValueAxis* Axis(QChart* chart, Qt::Orientation orientation) {
    const QList<QAbstractAxis*> axes = chart->axes(orientation);
    if (!axes.isEmpty())
        return qobject_cast<QValueAxis*>(axes.front());
    auto* axis = new QValueAxis(chart);
    chart->addAxis(axis, orientation == Qt::Horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    return axis;
}

QString AxisTitle(const QChart* chart, Qt::Orientation orientation) {
    const QList<QAbstractAxis*> axes = chart->axes(orientation);
    return axes.isEmpty() ? QString() : axes.front()->titleText();
}

// A range around [low, high] with a margin; a single value gets room too.
std::pair<double, double> Padded(double low, double high) {
    const double span = high - low;
    // For 10..30 the margin is 1, giving 9..31. A single value 200 has zero span, so the margin is
    // max(1, 10) = 10, giving 190..210. A single 0 gets 1 on either side.
    const double margin = span > 0 ? span * 0.05 : std::max(1.0, std::abs(low) * 0.05);
    return {low - margin, high + margin};
}

// With no points at all the bounds stay 0..0, and Padded widens them to -1..1.
void FitAxes(QChart* chart) {
    double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
    bool any = false;
    for (QAbstractSeries* s : chart->series()) {
        const auto* xy = qobject_cast<QXYSeries*>(s);
        if (!xy)
            continue;
        for (const QPointF& p : xy->points()) {
            // The first point seeds the bounds, so the zero starting values never leak into the
            // range.
            if (!any) {
                xLow = xHigh = p.x();
                yLow = yHigh = p.y();
                any = true;
            }
            xLow = std::min(xLow, p.x());
            xHigh = std::max(xHigh, p.x());
            yLow = std::min(yLow, p.y());
            yHigh = std::max(yHigh, p.y());
        }
    }
    const auto [x0, x1] = Padded(xLow, xHigh);
    const auto [y0, y1] = Padded(yLow, yHigh);
    Axis(chart, Qt::Horizontal)->setRange(x0, x1);
    Axis(chart, Qt::Vertical)->setRange(y0, y1);
}

QXYSeries* NewSeries(bool dots, QObject* parent) {
    if (dots) {
        auto* scatter = new QScatterSeries(parent);
        scatter->setMarkerSize(8);
        return scatter;
    }
    return new QLineSeries(parent);
}

void AddSeries(QChart* chart, QXYSeries* series) {
    chart->addSeries(series);
    series->attachAxis(Axis(chart, Qt::Horizontal));
    series->attachAxis(Axis(chart, Qt::Vertical));
}

// The table lives on the chart as a child object, so a chart carries its
// data wherever it goes and is freed with it.
class TableHolder : public QObject {
public:
    explicit TableHolder(QChart* chart) : QObject(chart) { setObjectName("chartSeriesTable"); }
    SeriesTable table;
};

constexpr const char* kTableSeries = "chartTableSeries";

const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kRegressionBlue(0, 0, 255);

// Least-squares line y = a + b x through the points that are not null;
// false when there are fewer than two or they share one x.
bool FitLine(const std::vector<TablePoint>& points, double* a, double* b, double* xLow,
             double* xHigh) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const TablePoint& p : points) {
        if (p.null)
            continue;
        if (n == 0)
            *xLow = *xHigh = p.x;
        *xLow = std::min(*xLow, p.x);
        *xHigh = std::max(*xHigh, p.x);
        n += 1;
        sx += p.x;
        sy += p.y;
        sxx += p.x * p.x;
        sxy += p.x * p.y;
    }
    // d is zero when all x are equal, which would divide by zero. Example: (1,2), (2,4), (3,6)
    // give n=3, sx=6, sy=12, sxx=14, sxy=28, d=6, b=(84-72)/6=2 and a=(12-2*6)/3=0.
    const double d = n * sxx - sx * sx;
    if (n < 2 || d == 0)
        return false;
    *b = (n * sxy - sx * sy) / d;
    *a = (sy - *b * sx) / n;
    return true;
}

void AddTagged(QChart* chart, QXYSeries* series, int seriesNumber) {
    series->setProperty(kTableSeries, seriesNumber);
    AddSeries(chart, series);
}

// One line piece per run of neighbouring points that are not null.
void DrawLines(QChart* chart, const std::vector<TablePoint>& points, const QColor& colour,
               int seriesNumber) {
    QList<QPointF> piece;
    // A null point ends the current piece, so a gap is never bridged; a leading null or a run of
    // nulls flushes an empty piece, which draws nothing.
    const auto flush = [&] {
        if (piece.isEmpty())
            return;
        auto* line = new QLineSeries(chart);
        line->setPen(QPen(colour, 1));
        line->replace(piece);
        AddTagged(chart, line, seriesNumber);
        piece.clear();
    };
    for (const TablePoint& p : points) {
        if (p.null)
            flush();
        else
            piece.append(QPointF(p.x, p.y));
    }
    flush();
}

void DrawMarkers(QChart* chart, const std::vector<TablePoint>& points, const SeriesLook& look,
                 int seriesNumber) {
    QList<QPointF> shown;
    shown.reserve(qsizetype(points.size()));
    // Null points are dropped, so the series' shown points all go into one scatter series.
    for (const TablePoint& p : points)
        if (!p.null)
            shown.append(QPointF(p.x, p.y));
    auto* markers = new QScatterSeries(chart);
    markers->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    markers->setMarkerSize(look.markerSize);
    markers->setPen(QPen(look.outline, 1));
    if (look.fill.isValid())
        markers->setBrush(look.fill);
    markers->replace(shown);
    AddTagged(chart, markers, seriesNumber);
}

void DrawRegression(QChart* chart, const std::vector<TablePoint>& points) {
    double a = 0, b = 0, xLow = 0, xHigh = 0;
    if (!FitLine(points, &a, &b, &xLow, &xHigh))
        return;
    auto* line = new QLineSeries(chart);
    line->setPen(QPen(kRegressionBlue, 1));
    // The fitted line spans only the x range of the series' own points, not the whole axis.
    line->append(xLow, a + b * xLow);
    line->append(xHigh, a + b * xHigh);
    // Tagged 0, so TableSeriesOf reports no series for a regression line.
    AddTagged(chart, line, 0);
}

// Fits to the table's non-null points rather than to the drawn series, so the ends of a regression
// line do not widen the axes.
void FitAxesToTable(QChart* chart, const SeriesTable& table) {
    double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
    bool any = false;
    for (const auto& series : table.points)
        for (const TablePoint& p : series) {
            if (p.null)
                continue;
            if (!any) {
                xLow = xHigh = p.x;
                yLow = yHigh = p.y;
                any = true;
            }
            xLow = std::min(xLow, p.x);
            xHigh = std::max(xHigh, p.x);
            yLow = std::min(yLow, p.y);
            yHigh = std::max(yHigh, p.y);
        }
    const auto [x0, x1] = Padded(xLow, xHigh);
    const auto [y0, y1] = Padded(yLow, yHigh);
    Axis(chart, Qt::Horizontal)->setRange(x0, x1);
    Axis(chart, Qt::Vertical)->setRange(y0, y1);
}

TableHolder* HolderOf(const QChart* chart) {
    // Only a direct child with the name that TableHolder gives itself counts.
    return chart->findChild<TableHolder*>("chartSeriesTable", Qt::FindDirectChildrenOnly);
}

}  // namespace

QChartView* NewChartView(QWidget* parent, const QString& objectName) {
    auto* chart = new QChart;
    chart->legend()->hide();
    auto* view = new QChartView(chart, parent);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(240, 180);
    return view;
}

void SetPoints(QChart* chart, const QString& name, const QList<QPointF>& points, bool dots) {
    // Removes every series, table pieces included, but the axes and any table holder remain on the
    // chart.
    chart->removeAllSeries();
    QXYSeries* series = NewSeries(dots, chart);
    series->setName(name);
    series->replace(points);
    AddSeries(chart, series);
    FitAxes(chart);
}

void SetAxisTitles(QChart* chart, const QString& xTitle, const QString& yTitle) {
    Axis(chart, Qt::Horizontal)->setTitleText(xTitle);
    Axis(chart, Qt::Vertical)->setTitleText(yTitle);
}

void CopyChart(const QChart* from, QChart* to) {
    to->removeAllSeries();
    // A table chart is copied through its table and redrawn, so nulls, looks and regression lines
    // carry over. SetUpSeries runs first to create the holder, and its default looks are then
    // overwritten by the copied table.
    if (const SeriesTable* table = TableOf(from)) {
        SetUpSeries(to, int(table->points.size()));
        *TableOf(to) = *table;
        SetAxisTitles(to, AxisTitle(from, Qt::Horizontal), AxisTitle(from, Qt::Vertical));
        to->setTitle(from->title());
        DrawTable(to);
        return;
    }
    // Other charts are copied series by series, keeping name, points and the dot-or-line choice;
    // series that are not x–y series are skipped.
    for (QAbstractSeries* s : from->series()) {
        const auto* xy = qobject_cast<const QXYSeries*>(s);
        if (!xy)
            continue;
        QXYSeries* copy = NewSeries(s->type() == QAbstractSeries::SeriesTypeScatter, to);
        copy->setName(xy->name());
        copy->replace(xy->points());
        AddSeries(to, copy);
    }
    SetAxisTitles(to, AxisTitle(from, Qt::Horizontal), AxisTitle(from, Qt::Vertical));
    to->setTitle(from->title());
    FitAxes(to);
}

void SetUpSeries(QChart* chart, int seriesCount) {
    TableHolder* holder = HolderOf(chart);
    if (!holder)
        holder = new TableHolder(chart);
    SeriesTable& table = holder->table;
    // Every series starts with one null row, and a negative count gives no series.
    // SetUpSeries(chart, 3) gives yellow, red and default fills, with regression lines on series 1
    // and 3.
    table.points.assign(size_t(std::max(seriesCount, 0)), std::vector<TablePoint>(1));
    table.looks.assign(table.points.size(), SeriesLook{});
    for (size_t j = 0; j < table.looks.size(); ++j) {
        table.looks[j].fill = j == 0 ? kYellow : j == 1 ? kRed : QColor();
        table.looks[j].regression = j != 1;
    }
    // The plot area takes the whole control; the axes meet at their minima.
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundRoundness(0);
    chart->legend()->hide();
    DrawTable(chart);
}

SeriesTable* TableOf(QChart* chart) {
    TableHolder* holder = HolderOf(chart);
    return holder ? &holder->table : nullptr;
}

const SeriesTable* TableOf(const QChart* chart) {
    const TableHolder* holder = HolderOf(chart);
    return holder ? &holder->table : nullptr;
}

void SetRows(QChart* chart, int rows) {
    if (SeriesTable* table = TableOf(chart))
        for (auto& series : table->points)
            series.assign(size_t(std::max(rows, 0)), TablePoint{});
}

void DrawTable(QChart* chart) {
    const SeriesTable* table = TableOf(chart);
    if (!table)
        return;
    chart->removeAllSeries();
    // Series j is tagged j + 1, and its pieces are added in the order lines, markers, then the
    // regression line.
    for (size_t j = 0; j < table->points.size(); ++j) {
        const SeriesLook& look = table->looks[j];
        const int number = int(j) + 1;
        if (look.lines)
            DrawLines(chart, table->points[j], look.lineColour, number);
        if (look.markers)
            DrawMarkers(chart, table->points[j], look, number);
        if (look.regression)
            DrawRegression(chart, table->points[j]);
    }
    FitAxesToTable(chart, *table);
}

int TableSeriesOf(const QObject* drawnSeries) {
    // A series without the property, such as one from SetPoints, reads as 0.
    return drawnSeries ? drawnSeries->property(kTableSeries).toInt() : 0;
}

}  // namespace Chart
