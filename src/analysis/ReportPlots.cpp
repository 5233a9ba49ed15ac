/*
 * Draws the report's Weibull and fatigue plots as vector graphics into a given rectangle of any
 * painter. Each public function gathers its coordinates into PlotRange extents, pads them and
 * builds a PlotFrame with MakeFrame, which maps plot coordinates into a box inset for labels. It
 * then draws grid lines and ticks, clips to the box for the data, and unclips to draw the frame,
 * titles and legend on top. Sizes are written in points and scaled by PlotPoint, so the same code
 * suits screens and printers. Drawing is wrapped in save and restore, but the message-only path
 * leaves its font and pen set on the painter.
 */
#include "analysis/ReportPlots.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <functional>

#include "analysis/WeibullPlotData.h"

namespace Analysis {

namespace {

// Points to device units: the painter draws on a device of any resolution.
double PlotPoint(const QPainter& painter) {
    // Device units per typographic point (1/72 inch): at a logical 96 dpi this is 1.333, so a
    // 0.8-point pen becomes about 1.07 device units. Only the horizontal resolution is used, for
    // both directions.
    return painter.device()->logicalDpiX() / 72.0;
}

// Ten fixed colours picked by group index and wrapped by the modulo, so group 10 shares group 0's
// colour; the plots and the legend both rely on index i giving the same colour.
QColor PlotColor(size_t index) {
    static const QColor colors[] = {QColor(31, 119, 180), QColor(214, 39, 40),
                                    QColor(44, 160, 44),  QColor(148, 103, 189),
                                    QColor(255, 127, 14), QColor(23, 190, 207),
                                    QColor(140, 86, 75),  QColor(227, 119, 194),
                                    QColor(127, 127, 127), QColor(188, 189, 34)};
    return colors[index % std::size(colors)];
}

// Extent of the finite values seen so far: Add drops NaN and infinities, and until the first value
// arrives min and max stay 0, so empty() is true.
struct PlotRange {
    double min = 0, max = 0;
    // Also true after a single value (max equal to min), which Padded widens.
    bool empty() const { return !(max > min); }
    void Add(double v) {
        if (!std::isfinite(v)) return;
        if (!seen) { min = max = v; seen = true; return; }
        min = std::min(min, v);
        max = std::max(max, v);
    }
    // Widened a little, and made non-empty when there is a single value.
    PlotRange Padded(double fraction) const {
        double span = max - min;
        // A zero span becomes a tenth of the magnitude, at least 1: a lone value 5 with fraction
        // 0.04 gets span 1 and the range 4.96 to 5.04.
        if (span <= 0) span = std::max(std::abs(max) * 0.1, 1.0);
        return {min - span * fraction, max + span * fraction, true};
    }
    bool seen = false;
};

// Maps plot coordinates (already on the axes' scales) to the device.
struct PlotFrame {
    QRectF box;
    PlotRange x, y;
    // Linear map of each range onto the box, with y flipped because device y grows downward; the
    // ranges must be non-empty, as Padded makes them, or the division is by zero.
    QPointF Map(double px, double py) const {
        return {box.left() + (px - x.min) / (x.max - x.min) * box.width(),
                box.bottom() - (py - y.min) / (y.max - y.min) * box.height()};
    }
};

QFont PlotFont(double points) {
    QFont font("DejaVu Sans");
    font.setPointSizeF(points);
    return font;
}

void DrawMessage(QPainter& painter, const QRectF& area, const QString& text) {
    painter.setFont(PlotFont(9));
    painter.setPen(Qt::black);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text);
}

// The frame's box inside `area`, leaving room for tick labels and titles.
PlotFrame MakeFrame(const QPainter& painter, const QRectF& area, PlotRange x, PlotRange y) {
    const double k = PlotPoint(painter);
    // Margins in points: 48 on the left for y tick labels and the rotated title, 34 at the bottom
    // for x labels and title, 8 at the top and right.
    return {area.adjusted(48 * k, 8 * k, -8 * k, -34 * k), x, y};
}

void DrawFrame(QPainter& painter, const PlotFrame& frame, const QString& xTitle,
               const QString& yTitle) {
    const double k = PlotPoint(painter);
    painter.setPen(QPen(Qt::black, 0.8 * k));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.box);
    painter.setFont(PlotFont(8.5));
    painter.drawText(QRectF(frame.box.left(), frame.box.bottom() + 16 * k, frame.box.width(),
                            14 * k),
                     Qt::AlignCenter, xTitle);
    // The y title is drawn rotated a quarter turn about a point left of the box; save and restore
    // keep that rotation from affecting later drawing.
    painter.save();
    painter.translate(frame.box.left() - 40 * k, frame.box.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-frame.box.height() / 2, -7 * k, frame.box.height(), 14 * k),
                     Qt::AlignCenter, yTitle);
    painter.restore();
}

void DrawXTick(QPainter& painter, const PlotFrame& frame, double at, const QString& label) {
    const double k = PlotPoint(painter);
    // Ticks sit on the bottom edge at y.min: a light full-height grid line first, then a 3-point
    // tick below the edge and the label centred under it.
    const QPointF p = frame.Map(at, frame.y.min);
    painter.setPen(QPen(QColor(210, 210, 210), 0.4 * k));
    painter.drawLine(QPointF(p.x(), frame.box.top()), QPointF(p.x(), frame.box.bottom()));
    painter.setPen(QPen(Qt::black, 0.6 * k));
    painter.drawLine(p, p + QPointF(0, 3 * k));
    painter.setFont(PlotFont(7));
    painter.drawText(QRectF(p.x() - 30 * k, p.y() + 4 * k, 60 * k, 10 * k), Qt::AlignCenter,
                     label);
}

void DrawYTick(QPainter& painter, const PlotFrame& frame, double at, const QString& label) {
    const double k = PlotPoint(painter);
    // The same on the left edge at x.min, with the label right-aligned just left of the tick.
    const QPointF p = frame.Map(frame.x.min, at);
    painter.setPen(QPen(QColor(210, 210, 210), 0.4 * k));
    painter.drawLine(QPointF(frame.box.left(), p.y()), QPointF(frame.box.right(), p.y()));
    painter.setPen(QPen(Qt::black, 0.6 * k));
    painter.drawLine(p, p - QPointF(3 * k, 0));
    painter.setFont(PlotFont(7));
    painter.drawText(QRectF(p.x() - 34 * k, p.y() - 5 * k, 30 * k, 10 * k),
                     Qt::AlignRight | Qt::AlignVCenter, label);
}

void DrawMarker(QPainter& painter, QPointF at, double radius) {
    painter.drawEllipse(at, radius, radius);
}

void DrawLegend(QPainter& painter, const PlotFrame& frame, const QStringList& names) {
    const double k = PlotPoint(painter);
    painter.setFont(PlotFont(7));
    const QFontMetricsF metrics(painter.font(), painter.device());
    double width = 0;
    // Widths are measured with the painter's device so they are in the same units as the drawing.
    for (const QString& n : names) width = std::max(width, metrics.horizontalAdvance(n));
    const double line = 10 * k;
    // As many names as the plot holds; the rest summed up in the last line.
    const int room = std::max(1, static_cast<int>((frame.box.height() / 2) / line));
    QStringList shown = names;
    if (shown.size() > room) {
        const qsizetype more = shown.size() - (room - 1);
        shown = shown.mid(0, room - 1);
        shown << QString("and %1 more").arg(more);
        width = std::max(width, metrics.horizontalAdvance(shown.back()));
    }
    QRectF box(frame.box.left() + 6 * k, frame.box.top() + 6 * k, width + 22 * k,
               line * shown.size() + 4 * k);
    painter.setPen(QPen(Qt::gray, 0.4 * k));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRect(box);
    for (int i = 0; i < shown.size(); ++i) {
        const double y = box.top() + 2 * k + line * (i + 0.5);
        // The summary line gets no colour swatch; every other line i uses PlotColor(i), the colour
        // of group i.
        if (shown.size() == names.size() || i + 1 < shown.size()) {
            painter.setPen(QPen(PlotColor(i), 1.2 * k));
            painter.drawLine(QPointF(box.left() + 4 * k, y), QPointF(box.left() + 14 * k, y));
        }
        painter.setPen(Qt::black);
        painter.drawText(QRectF(box.left() + 18 * k, y - line / 2, width + 4 * k, line),
                         Qt::AlignLeft | Qt::AlignVCenter, shown[i]);
    }
}

// Ticks of a logarithmic axis at 1, 2 and 5 times the powers of ten (or
// every value of those when the range is under a decade).
std::vector<double> LogTicks(double lo, double hi) {
    std::vector<double> ticks;
    // Runs from one decade below lo's up to hi's; lo 3 and hi 400 give 5, 10, 20, 50, 100, 200.
    for (int e = static_cast<int>(std::floor(std::log10(lo))) - 1;
         e <= static_cast<int>(std::ceil(std::log10(hi))); ++e)
        for (double f : {1.0, 2.0, 5.0}) {
            const double v = f * std::pow(10.0, e);
            if (v >= lo && v <= hi) ticks.push_back(v);
        }
    // Fewer than three ticks falls back to a linear step, the power of ten below the span: lo 12
    // and hi 18 give no 1-2-5 tick, so step 1 and ticks 12 to 18.
    if (ticks.size() < 3) {
        ticks.clear();
        const double step = std::pow(10.0, std::floor(std::log10(hi - lo)));
        for (double v = std::ceil(lo / step) * step; v <= hi; v += step) ticks.push_back(v);
    }
    return ticks;
}

QString ValueLabel(double v) {
    return QString::number(v, 'g', 4);
}

}  // namespace

void DrawWeibullPlot(QPainter& painter, const QRectF& area, const StrengthAnalysis& analysis) {
    std::vector<WeibullPlotData> plots;
    QStringList names;
    PlotRange x, y;
    // x is collected as ln(value) from the points and the band bounds, skipping values that are
    // not positive since they have no logarithm; y takes every point's probability.
    for (const GroupResult& group : analysis.groups) {
        WeibullPlotData data = MakeWeibullPlotData(group, analysis.options.confidence);
        for (const ProbabilityPoint& p : data.points) {
            if (p.value > 0) x.Add(std::log(p.value));
            y.Add(WeibullY(p.probability));
        }
        for (const BandPoint& b : data.band) {
            if (b.lower > 0) x.Add(std::log(b.lower));
            if (b.upper > 0) x.Add(std::log(b.upper));
        }
        plots.push_back(std::move(data));
        names << group.key;
    }
    // Reached only when no positive value or bound reached the x range, leaving nothing to place
    // on the axis.
    if (x.empty() && !x.seen) {
        DrawMessage(painter, area, "No group could be fitted: no Weibull plot.");
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double k = PlotPoint(painter);
    // The y range always covers 1 % to 99 % failure probability, even for small groups.
    y.Add(WeibullY(0.01));
    y.Add(WeibullY(0.99));
    const PlotFrame frame = MakeFrame(painter, area, x.Padded(0.04), y.Padded(0.02));
    const QString unit = analysis.options.quantity == Quantity::Strain ? "%" : "MPa";
    const QString quantity = analysis.options.quantity == Quantity::Strain ? "Failure strain"
                                                                           : "Failure stress";
    // The x axis is ln(value), so ticks are chosen on the value scale between the exponentials of
    // the frame bounds, placed at their logarithms and labelled with the value.
    for (double v : LogTicks(std::exp(frame.x.min), std::exp(frame.x.max)))
        DrawXTick(painter, frame, std::log(v), ValueLabel(v));
    // Fixed probability ticks in percent; only those inside the padded y range are drawn.
    for (double f : {0.1, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 30.0, 50.0, 63.2, 80.0, 90.0, 95.0,
                     99.0, 99.9}) {
        const double at = WeibullY(f / 100);
        if (at >= frame.y.min && at <= frame.y.max)
            DrawYTick(painter, frame, at, QString::number(f) + " %");
    }
    // Data are clipped to the box so bands and lines stay out of the margins; clipping is turned
    // off again before the frame, titles and legend.
    painter.setClipRect(frame.box);
    for (size_t g = 0; g < plots.size(); ++g) {
        const WeibullPlotData& data = plots[g];
        const QColor color = PlotColor(g);
        QPolygonF band, line;
        // The band runs along the lower bounds, then back along the upper bounds in reverse, so it
        // closes into one shaded region between them; bounds that are not positive are left out.
        for (const BandPoint& b : data.band)
            if (b.lower > 0) band << frame.Map(std::log(b.lower), WeibullY(b.probability));
        for (auto b = data.band.rbegin(); b != data.band.rend(); ++b)
            if (b->upper > 0) band << frame.Map(std::log(b->upper), WeibullY(b->probability));
        for (const BandPoint& b : data.band)
            if (b.fitted > 0) line << frame.Map(std::log(b.fitted), WeibullY(b.probability));
        QColor shade = color;
        shade.setAlpha(45);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawPolygon(band);
        painter.setPen(QPen(color, 1.0 * k));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        // Markers are filled in the group colour with no outline, drawn over the band and the
        // fitted line.
        for (const ProbabilityPoint& p : data.points)
            if (p.value > 0)
                DrawMarker(painter, frame.Map(std::log(p.value), WeibullY(p.probability)), 1.6 * k);
    }
    painter.setClipping(false);
    DrawFrame(painter, frame, quantity + " (" + unit + "), logarithmic scale",
              "Failure probability F, on ln(-ln(1 - F))");
    DrawLegend(painter, frame, names);
    painter.restore();
}

void DrawFatiguePlot(QPainter& painter, const QRectF& area, const StrengthAnalysis& analysis) {
    PlotRange x, y;
    struct Group { double lnRate; std::vector<double> lnValues; std::optional<double> lnMedian; };
    std::vector<Group> groups;
    // The set-rate groups the fatigue figures rest on, whatever the grouping
    // of the table.
    for (const FatigueGroup& group : analysis.fatigue.groups) {
        // Each group is held on ln scales: ln rate for x, ln of each value for y, and ln median
        // only when the median is positive.
        Group g{std::log(group.rate), {}, {}};
        for (double v : group.values) g.lnValues.push_back(std::log(v));
        if (group.median > 0) g.lnMedian = std::log(group.median);
        x.Add(g.lnRate);
        for (double v : g.lnValues) y.Add(v);
        groups.push_back(std::move(g));
    }
    // Fewer than two set-rate groups cannot carry a line; the message uses the fatigue result's
    // own reason when it has one.
    if (groups.size() < 2) {
        DrawMessage(painter, area,
                    "No fatigue plot: " + (analysis.fatigue.why.isEmpty()
                                               ? QString("fewer than two groups with a set rate.")
                                               : analysis.fatigue.why));
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double k = PlotPoint(painter);
    const PlotFrame frame = MakeFrame(painter, area, x.Padded(0.08), y.Padded(0.08));
    // About four to ten ticks per axis: the step is a power of ten near a quarter of the span,
    // widened to 2 and then 5 times that power. Span 2.3 gives 0.1, then 0.2 (23 steps), then 0.5
    // (11.5 steps).
    auto linearTicks = [](const PlotRange& r) {
        const double span = r.max - r.min;
        double step = std::pow(10.0, std::floor(std::log10(span / 4)));
        if (span / step > 10) step *= 2;
        if (span / step > 10) step *= 2.5;
        std::vector<double> ticks;
        for (double v = std::ceil(r.min / step) * step; v <= r.max; v += step) ticks.push_back(v);
        return ticks;
    };
    for (double v : linearTicks(frame.x)) DrawXTick(painter, frame, v, ValueLabel(v));
    for (double v : linearTicks(frame.y)) DrawYTick(painter, frame, v, ValueLabel(v));

    painter.setClipRect(frame.box);
    const FatigueResult& f = analysis.fatigue;
    // A computed line is drawn across the whole frame, from intercept + slope times ln rate at the
    // left edge to the same at the right; lines not computed are skipped.
    auto drawLine = [&](const FatigueLine& line, QPen pen) {
        if (!line.computed) return;
        painter.setPen(pen);
        painter.drawLine(frame.Map(frame.x.min, line.intercept + line.slope * frame.x.min),
                         frame.Map(frame.x.max, line.intercept + line.slope * frame.x.max));
    };
    // Solid blue for all rows and dashed red for the medians match PlotColor(0) and PlotColor(1),
    // the swatches the legend draws for its two entries.
    drawLine(f.allRows, QPen(QColor(31, 119, 180), 1.0 * k));
    QPen dashed(QColor(214, 39, 40), 1.0 * k, Qt::DashLine);
    drawLine(f.medians, dashed);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(31, 119, 180, 150));
    // Row values are drawn first as small translucent dots, then the group medians as outlined red
    // squares over them.
    for (const Group& g : groups)
        for (double v : g.lnValues) DrawMarker(painter, frame.Map(g.lnRate, v), 1.4 * k);
    painter.setPen(QPen(Qt::black, 0.8 * k));
    painter.setBrush(QColor(214, 39, 40));
    for (const Group& g : groups)
        if (g.lnMedian) {
            const QPointF c = frame.Map(g.lnRate, *g.lnMedian);
            painter.drawRect(QRectF(c.x() - 2.6 * k, c.y() - 2.6 * k, 5.2 * k, 5.2 * k));
        }
    painter.setClipping(false);
    const QString value = analysis.options.quantity == Quantity::Strain ? "failure strain (%)"
                                                                        : "failure stress (MPa)";
    DrawFrame(painter, frame, "ln of the set rate, " + f.rateColumn, "ln of the " + value);
    QStringList legend{"rows, fitted on all rows", "group medians, fitted on the medians"};
    DrawLegend(painter, frame, legend);
    painter.restore();
}

}  // namespace Analysis
