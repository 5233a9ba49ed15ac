#include "ui/Chart.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>

namespace Chart {

namespace {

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
    const double margin = span > 0 ? span * 0.05 : std::max(1.0, std::abs(low) * 0.05);
    return {low - margin, high + margin};
}

void FitAxes(QChart* chart) {
    double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
    bool any = false;
    for (QAbstractSeries* s : chart->series()) {
        const auto* xy = qobject_cast<QXYSeries*>(s);
        if (!xy)
            continue;
        for (const QPointF& p : xy->points()) {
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

}  // namespace Chart
