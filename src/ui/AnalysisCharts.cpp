/*
 * Draws the strength analysis as two Qt charts: a Weibull probability plot and a dynamic-fatigue
 * plot. Both plot natural logarithms, using category axes whose labels sit at the logarithms of
 * round values, so the axes read in the original units. Each draw first clears the chart, which
 * deletes its old axes and series, then adds the two axes, then attaches every series to them.
 * FatiguePlotPoints works out the points, medians and ranges, and DrawFatiguePlot draws them.
 * Colours follow the group index, so a group has the same colour in both plots.
 */
#include "ui/AnalysisCharts.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "analysis/WeibullPlotData.h"

namespace AnalysisCharts {

namespace {

// Tracks the lowest and highest finite values added. Until the first finite value, any stays false
// and low and high mean nothing, so callers check any before using them.
struct ChartRange {
    double low = 0, high = 0;
    bool any = false;
    void Add(double v) {
        if (!std::isfinite(v))
            return;
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    // A margin on both sides, and room around a single value.
    ChartRange Padded(double fraction, double atLeast) const {
        // Example: low 1, high 3, fraction 0.05, atLeast 0.05 gives a margin of 0.1 and the range
        // [0.9, 3.1]. A single value 2 with atLeast 0.2 gives [1.8, 2.2], so the axis never has
        // zero width.
        const double margin = std::max((high - low) * fraction, atLeast);
        return {low - margin, high + margin, any};
    }
};

QString ChartTickLabel(double value) {
    return QString::number(value, 'g', 6);
}

// A value axis whose labels stand at chosen positions.
QCategoryAxis* LabelledAxis(const QString& title, const ChartRange& range,
                            const std::vector<std::pair<double, QString>>& ticks) {
    // The axis is created here and handed to the chart by addAxis, and ClearChart deletes it on
    // the next draw.
    auto* axis = new QCategoryAxis;
    axis->setTitleText(title);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(range.low);
    // Only ticks strictly inside the range get a label, so a tick that falls exactly on an edge is
    // dropped.
    for (const auto& [position, label] : ticks)
        if (position > range.low && position < range.high)
            axis->append(label, position);
    axis->setRange(range.low, range.high);
    return axis;
}

// Ticks of a logarithmic quantity plotted as its natural logarithm.
std::vector<std::pair<double, QString>> ChartLogTicks(const ChartRange& lnRange) {
    std::vector<std::pair<double, QString>> ticks;
    // Ticks are chosen in the original units (exp of the range ends), then placed at their
    // logarithms but labelled with the original value.
    for (double v : LogTicks(std::exp(lnRange.low), std::exp(lnRange.high)))
        ticks.emplace_back(std::log(v), ChartTickLabel(v));
    return ticks;
}

// The fatigue plot's rates: the groups' own set rates when they are few, so
// every column of points stands on its labelled rate; round ticks otherwise.
std::vector<std::pair<double, QString>> RateTicks(const std::vector<QPointF>& medians,
                                                  const ChartRange& lnRange) {
    constexpr size_t kMostRateTicks = 8;
    // With no medians, or more than eight, the labels would crowd, so round ticks are used.
    // Otherwise each label reads exp of the median's x, which is the group's set rate.
    if (medians.empty() || medians.size() > kMostRateTicks)
        return ChartLogTicks(lnRange);
    std::vector<std::pair<double, QString>> ticks;
    for (const QPointF& m : medians) ticks.emplace_back(m.x(), ChartTickLabel(std::exp(m.x())));
    return ticks;
}

void ChartAttach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

void ChartHideFromLegend(QChart* chart, QAbstractSeries* series) {
    for (QLegendMarker* marker : chart->legend()->markers(series))
        marker->setVisible(false);
}

void ChartPrepare(QChart* chart, const QString& title) {
    ClearChart(chart);
    chart->setTitle(title);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
}

// At most this many points of a group are drawn: a scatter series of tens of
// thousands of markers would hold the window up for seconds at every
// repaint, and the eye sees no more. Evenly spaced picks keep the shape.
constexpr size_t kChartMostPoints = 300;

template <typename T>
std::vector<T> ChartThinned(const std::vector<T>& points) {
    if (points.size() <= kChartMostPoints)
        return points;
    std::vector<T> kept;
    kept.reserve(kChartMostPoints);
    const double step = double(points.size() - 1) / double(kChartMostPoints - 1);
    // Example: 1000 points gives a step of 999/299 ≈ 3.341, so indices 0, 3, 7 … up to
    // lround(299·3.341) = 999. The first and last points are always kept.
    for (size_t i = 0; i < kChartMostPoints; ++i) kept.push_back(points[size_t(std::lround(i * step))]);
    return kept;
}

std::optional<double> ChartQuantityOf(const Analysis::StrengthRow& row, Analysis::Quantity quantity) {
    return quantity == Analysis::Quantity::Stress ? row.stress : row.strain;
}

}  // namespace

std::vector<double> LogTicks(double low, double high) {
    std::vector<double> ticks;
    // Returns no ticks when low is not positive (NaN included), when high is below low, or when
    // high is not finite.
    if (!(low > 0) || !(high >= low) || !std::isfinite(high))
        return ticks;
    static const std::vector<std::vector<double>> kMantissas = {
        {1},
        {1, 2, 5},
        {1, 2, 3, 5, 7},
        {1, 1.5, 2, 3, 4, 5, 6, 7, 8},
        {1, 1.2, 1.4, 1.6, 1.8, 2, 2.5, 3, 3.5, 4, 4.5, 5, 6, 7, 8, 9},
    };
    const int firstDecade = int(std::floor(std::log10(low)));
    const int lastDecade = int(std::floor(std::log10(high)));
    // Mantissa sets are tried from the coarsest, stopping at the first that gives four ticks. If
    // none does, the finest set's ticks stand. Example: 150 to 400 gives 0, 1 and 2 ticks with the
    // first three sets, then 150, 200, 300, 400 with the fourth.
    for (const std::vector<double>& mantissas : kMantissas) {
        ticks.clear();
        for (int decade = firstDecade; decade <= lastDecade; ++decade)
            for (double m : mantissas) {
                const double v = m * std::pow(10.0, decade);
                if (v >= low && v <= high)
                    ticks.push_back(v);
            }
        if (ticks.size() >= 4)
            break;
    }
    // Many decades: every second, third ... power of ten.
    const size_t kMostTicks = 10;
    if (ticks.size() > kMostTicks) {
        // The step is rounded up. Example: 25 ticks gives step 3, keeping indices 0, 3 … 24, which
        // is nine ticks.
        const size_t step = (ticks.size() + kMostTicks - 1) / kMostTicks;
        std::vector<double> thinned;
        for (size_t i = 0; i < ticks.size(); i += step) thinned.push_back(ticks[i]);
        ticks = std::move(thinned);
    }
    return ticks;
}

QColor GroupColour(size_t index) {
    static const QColor kColours[] = {
        QColor(31, 119, 180), QColor(214, 39, 40),  QColor(44, 160, 44),  QColor(255, 127, 14),
        QColor(148, 103, 189), QColor(140, 86, 75), QColor(227, 119, 194), QColor(23, 190, 207),
        QColor(188, 189, 34),  QColor(127, 127, 127),
    };
    // The palette wraps after ten, so group 10 has group 0's colour.
    return kColours[index % std::size(kColours)];
}

std::vector<double> ProbabilityTicks() {
    // Percent values; callers divide by 100 before WeibullY.
    return {0.1, 0.5, 1, 2, 5, 10, 20, 30, 50, 63.2, 80, 90, 95, 99, 99.9};
}

QString QuantityTitle(Analysis::Quantity quantity) {
    return quantity == Analysis::Quantity::Stress ? QStringLiteral("failure stress (MPa)")
                                                  : QStringLiteral("failure strain (%)");
}

void ClearChart(QChart* chart) {
    chart->removeAllSeries();
    // removeAxis gives the axis back to the caller, so it is deleted here. Otherwise each redraw
    // would leave the old axes behind.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(QString());
}

void DrawWeibullPlot(QChart* chart, const Analysis::StrengthAnalysis& analysis,
                     const std::vector<Analysis::WeibullPlotData>& plots) {
    ChartPrepare(chart, QStringLiteral("Weibull probability plot"));
    // Holds a reference into plots, which must outlive this function's use of drawn.
    struct Drawn {
        size_t group;
        const Analysis::WeibullPlotData& plot;
    };
    std::vector<Drawn> drawn;
    ChartRange x, y;
    // Groups and plots are paired by index up to the shorter list. A skipped group keeps its
    // index, so later groups keep their colours.
    for (size_t g = 0; g < analysis.groups.size() && g < plots.size(); ++g) {
        const Analysis::WeibullPlotData& plot = plots[g];
        if (plot.points.empty() && plot.band.empty())
            continue;
        for (const auto& p : plot.points) {
            // Only positive values can take a log. The probability still widens y even when the
            // value is dropped.
            if (p.value > 0)
                x.Add(std::log(p.value));
            y.Add(Analysis::WeibullY(p.probability));
        }
        for (const auto& b : plot.band) {
            for (double v : {b.lower, b.upper, b.fitted})
                if (v > 0)
                    x.Add(std::log(v));
            y.Add(Analysis::WeibullY(b.probability));
        }
        drawn.push_back({g, plot});
    }
    // With no positive value there is nothing to scale the x axis by, so the chart is left titled
    // but without axes or series.
    if (!x.any)
        return;
    const ChartRange xRange = x.Padded(0.05, 0.05);
    const ChartRange yRange = y.Padded(0.03, 0.2);
    std::vector<std::pair<double, QString>> yTicks;
    for (double percent : ProbabilityTicks())
        yTicks.emplace_back(Analysis::WeibullY(percent / 100), ChartTickLabel(percent));
    QAbstractAxis* xAxis = LabelledAxis(QuantityTitle(analysis.options.quantity), xRange,
                                        ChartLogTicks(xRange));
    QAbstractAxis* yAxis = LabelledAxis(QStringLiteral("failure probability F (%)"), yRange, yTicks);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);

    // Bands first, so that the lines and points of every group lie on top.
    for (const Drawn& d : drawn) {
        if (d.plot.band.empty())
            continue;
        auto* left = new QLineSeries;
        auto* right = new QLineSeries;
        auto* fitted = new QLineSeries;
        for (const auto& b : d.plot.band) {
            const double py = Analysis::WeibullY(b.probability);
            // A band row goes in only when both bounds are positive, so the left and right edges
            // keep the same number of points for the area between them.
            if (b.lower > 0 && b.upper > 0) {
                left->append(std::log(b.lower), py);
                right->append(std::log(b.upper), py);
            }
            if (b.fitted > 0)
                fitted->append(std::log(b.fitted), py);
        }
        const QColor colour = GroupColour(d.group);
        // The shaded area lies between the lower-bound and upper-bound lines. It and the fitted
        // line are hidden from the legend, leaving one legend entry per group.
        auto* band = new QAreaSeries(left, right);
        QColor fill = colour;
        fill.setAlpha(45);
        band->setBrush(fill);
        band->setPen(Qt::NoPen);
        ChartAttach(chart, band, xAxis, yAxis);
        ChartHideFromLegend(chart, band);
        fitted->setPen(QPen(colour, 2));
        ChartAttach(chart, fitted, xAxis, yAxis);
        ChartHideFromLegend(chart, fitted);
    }
    for (const Drawn& d : drawn) {
        const Analysis::GroupResult& group = analysis.groups[d.group];
        auto* points = new QScatterSeries;
        // Short enough for four groups side by side; N and the bounds are in the table.
        QString name = group.key;
        if (group.weibull.fit)
            name += QStringLiteral(", m = ") +
                    QString::number(group.weibull.fit->shape.value, 'f', 1);
        points->setName(name);
        points->setMarkerSize(7);
        points->setColor(GroupColour(d.group));
        points->setBorderColor(GroupColour(d.group).darker(150));
        // One append of them all: a point at a time redraws the series each time.
        QList<QPointF> shown;
        // Points are thinned before the non-positive ones are dropped, so a group may show
        // slightly fewer than 300.
        for (const auto& p : ChartThinned(d.plot.points))
            if (p.value > 0)
                shown.append(QPointF(std::log(p.value), Analysis::WeibullY(p.probability)));
        points->append(shown);
        ChartAttach(chart, points, xAxis, yAxis);
    }
}

FatiguePoints FatiguePlotPoints(const Analysis::StrengthAnalysis& analysis,
                                const Analysis::StrengthData& data) {
    // Maps a data line number to its row. With duplicate line numbers, emplace keeps the first
    // row.
    std::unordered_map<int, const Analysis::StrengthRow*> rowOfLine;
    rowOfLine.reserve(data.rows.size());
    for (const Analysis::StrengthRow& row : data.rows) rowOfLine.emplace(row.line, &row);
    const Analysis::Quantity quantity = analysis.options.quantity;
    FatiguePoints points;
    for (size_t g = 0; g < analysis.groups.size(); ++g) {
        const Analysis::GroupResult& group = analysis.groups[g];
        std::vector<QPointF> rows;
        for (int line : group.lines) {
            const auto found = rowOfLine.find(line);
            if (found == rowOfLine.end())
                continue;
            const Analysis::StrengthRow& row = *found->second;
            const std::optional<double> value = ChartQuantityOf(row, quantity);
            // Both coordinates are logarithms, so a row without a positive set rate and a positive
            // value is left out.
            if (!row.setRate || *row.setRate <= 0 || !value || *value <= 0)
                continue;
            rows.emplace_back(std::log(*row.setRate), std::log(*value));
        }
        // A group's median is kept even when none of its rows is plotted, as long as its set rate
        // and median are positive and it has rows counted.
        if (group.setRate && *group.setRate > 0 && group.stats.n > 0 && group.stats.median > 0)
            points.medians.emplace_back(std::log(*group.setRate), std::log(group.stats.median));
        if (rows.empty())
            continue;
        for (const QPointF& p : rows) {
            // The ranges span the plotted rows of every group, taken before thinning. Medians do
            // not widen them.
            points.lnRateLow = points.any ? std::min(points.lnRateLow, p.x()) : p.x();
            points.lnRateHigh = points.any ? std::max(points.lnRateHigh, p.x()) : p.x();
            points.lnValueLow = points.any ? std::min(points.lnValueLow, p.y()) : p.y();
            points.lnValueHigh = points.any ? std::max(points.lnValueHigh, p.y()) : p.y();
            points.any = true;
        }
        // The group index is kept for the legend key and the colour.
        points.groups.push_back({g, ChartThinned(rows)});
    }
    return points;
}

void DrawFatiguePlot(QChart* chart, const Analysis::StrengthAnalysis& analysis,
                     const FatiguePoints& points) {
    ChartPrepare(chart, QStringLiteral("Dynamic fatigue"));
    const Analysis::Quantity quantity = analysis.options.quantity;
    // With no usable row, the chart shows only its title, with no axes.
    if (!points.any) {
        chart->setTitle(QStringLiteral("Dynamic fatigue: no row has a set rate"));
        return;
    }
    // The ranges are built from the precomputed bounds, so any is set directly.
    const ChartRange x{points.lnRateLow, points.lnRateHigh, true};
    const ChartRange y{points.lnValueLow, points.lnValueHigh, true};
    const std::vector<QPointF>& medians = points.medians;
    const ChartRange xRange = x.Padded(0.05, 0.1);
    const ChartRange yRange = y.Padded(0.05, 0.02);
    const QString rateTitle =
        analysis.fatigue.rateColumn.isEmpty() ? QStringLiteral("set rate") : analysis.fatigue.rateColumn;
    QAbstractAxis* xAxis = LabelledAxis(rateTitle, xRange, RateTicks(medians, xRange));
    QAbstractAxis* yAxis = LabelledAxis(QuantityTitle(quantity), yRange, ChartLogTicks(yRange));
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);

    for (const FatiguePoints::Group& group : points.groups) {
        auto* series = new QScatterSeries;
        series->setName(analysis.groups[group.group].key);
        series->setMarkerSize(6);
        const QColor colour = GroupColour(group.group);
        series->setColor(colour);
        series->setBorderColor(colour.darker(150));
        series->append(QList<QPointF>(group.rows.begin(), group.rows.end()));
        ChartAttach(chart, series, xAxis, yAxis);
    }
    if (!medians.empty()) {
        auto* series = new QScatterSeries;
        series->setName(QStringLiteral("group median"));
        series->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        series->setMarkerSize(11);
        series->setColor(Qt::white);
        series->setBorderColor(Qt::black);
        // The black pen draws the outline of the white squares, so they stand out from the
        // coloured group points.
        series->setPen(QPen(Qt::black, 2));
        series->append(QList<QPointF>(medians.begin(), medians.end()));
        ChartAttach(chart, series, xAxis, yAxis);
    }
    const Analysis::FatigueLine& fit = analysis.fatigue.allRows;
    if (fit.computed) {
        auto* line = new QLineSeries;
        QString name = QStringLiteral("fit of all rows");
        // The exponent is appended only when the fit produced one.
        if (fit.nd.value)
            name += QStringLiteral(", n_d = ") + QString::number(*fit.nd.value, 'f', 1);
        line->setName(name);
        line->setPen(QPen(Qt::black, 2));
        // The fit is a straight line in log–log space, ln value = intercept + slope·ln rate, drawn
        // across the unpadded span of the rows. Example: intercept 8, slope 0.05, ln rate 2 gives
        // 8.1.
        for (double lnRate : {x.low, x.high})
            line->append(lnRate, fit.intercept + fit.slope * lnRate);
        ChartAttach(chart, line, xAxis, yAxis);
    }
}

}  // namespace AnalysisCharts
