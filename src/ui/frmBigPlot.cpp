/*
 * Builds an enlarged chart window in one of two ways: as a copy of an existing chart, or through
 * ForcePlot from the last pull's force and position records, split into three series. Both ways go
 * through BuildControls, which restores the stored geometry before setting restored_, so the
 * resize and move handlers save the geometry only after that. WatchPoints connects every XY
 * series' clicks to the read-out in lblPoint, so it runs only once the series exist: after
 * CopyChart in one case, after FillForcePlot in the other. With Prog.MavekType set and an
 * identifier held, Exit writes the load/time files before closing.
 */
#include "ui/frmBigPlot.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QXYSeries>

#include "params/NumberText.h"
#include "params/Parameters.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "tension/LoadTimeFiles.h"
#include "tension/StripAnalysis.h"
#include "ui/Chart.h"
#include "ui/ScreenCapture.h"
#include "ui/WindowPosition.h"

namespace {

// The plotted values are single-precision numbers widened for the chart: one
// that is exactly such a number is shown as that number ("19.62"), not with
// the digits the widening shows ("19.6200008392334").
QString CoordinateText(double value) {
    // Narrowing and widening again gives back the same double only for values a float can hold: a
    // value that came from 19.62f round-trips and prints through FloatText as "19.62", while a
    // double such as 0.1 comes back different and goes to NumberText.
    const float single = float(value);
    return double(single) == value ? FloatText(single) : NumberText(value);
}

}  // namespace

frmBigPlot::frmBigPlot(const QChart* source, QWidget* parent) : QDialog(parent) {
    // An untitled source chart gives the window the title "Plot".
    setWindowTitle(source->title().isEmpty() ? QStringLiteral("Plot") : source->title());
    BuildControls();
    Chart::CopyChart(source, MSChart1->chart());
    WatchPoints();
}

// Leaves the chart empty so that ForcePlot can fill it before WatchPoints connects the series.
frmBigPlot::frmBigPlot(QWidget* parent) : QDialog(parent) {
    BuildControls();
}

frmBigPlot* frmBigPlot::ForcePlot(QWidget* parent) {
    // Returned unshown; with a parent, Qt deletes it along with that parent, otherwise the caller
    // must.
    auto* plot = new frmBigPlot(parent);
    plot->FillForcePlot();
    plot->WatchPoints();
    return plot;
}

void frmBigPlot::BuildControls() {
    setObjectName("frmBigPlot");
    MSChart1 = Chart::NewChartView(this, "MSChart1");
    lblCaption = new QLabel(this);
    lblCaption->setObjectName("lblCaption");
    lblCaption->setWordWrap(true);
    lblCaption->hide();
    lblPoint = new QLabel(this);
    lblPoint->setObjectName("lblPoint");
    cmdCopy = new QPushButton("&Copy", this);
    cmdCopy->setObjectName("cmdCopy");
    cmdExit = new QPushButton("E&xit", this);
    cmdExit->setObjectName("cmdExit");
    connect(cmdCopy, &QPushButton::clicked, this, &frmBigPlot::cmdCopy_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmBigPlot::cmdExit_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblPoint, 1);
    buttons->addWidget(cmdCopy);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCaption);
    layout->addWidget(MSChart1, 1);
    layout->addLayout(buttons);
    // The default size comes first, so a geometry applied by RestoreWindowPosition replaces it.
    resize(800, 600);
    RestoreWindowPosition(this);
    // From here on, resizeEvent and moveEvent save the geometry; before this they leave the stored
    // one alone.
    restored_ = true;
}

void frmBigPlot::FillForcePlot() {
    const StripResultGlobals& r = StripResult;
    const StripWindow& w = r.window;
    identifier_ = r.identifier;
    forceText_ = r.record.text;
    const QString title = QStringLiteral("FORCE vs POSITION");
    setWindowTitle(title);
    QChart* chart = MSChart1->chart();
    chart->setTitle(title);
    Chart::SetUpSeries(chart, 3);
    // Records of unequal length are plotted only up to the shorter one, so index i - 1 is valid in
    // both vectors.
    const int n = int(std::min(r.record.forceN.size(), r.record.positionMm.size()));
    Chart::SetRows(chart, n);
    Chart::SeriesTable& table = *Chart::TableOf(chart);
    table.looks[2].fill = QColor(190, 190, 190);
    // A line through the lead-in and the tail would only cross the plot.
    table.looks[2].regression = false;
    // i counts records from 1, like the window bounds. With s=10, a=20, b=80 and e=90, record 20
    // is both in the window and above the threshold, and record 10 is both above the threshold and
    // outside. Each of the three series gets all n points, and the flag is true where the point
    // lies outside that series' part.
    for (int i = 1; i <= n; ++i) {
        const double x = r.record.positionMm[size_t(i - 1)];
        const double y = r.record.forceN[size_t(i - 1)];
        // The bounds belong to both parts they join.
        const bool window = i >= w.a && i <= w.b;
        const bool aboveThreshold = (i >= w.s && i <= w.a) || (i >= w.b && i <= w.e);
        const bool outside = i <= w.s || i >= w.e;
        table.points[0][size_t(i - 1)] = {x, y, !window};
        table.points[1][size_t(i - 1)] = {x, y, !aboveThreshold};
        table.points[2][size_t(i - 1)] = {x, y, !outside};
    }
    Chart::DrawTable(chart);
    Chart::SetAxisTitles(chart, "position (mm)",
                         QString(Prog.MavekType ? "strip" : "pullout") + " force (N)");
    // A strip's first peak usually lies before the window and is not its
    // peak: say so where the person reads the plot.
    lblCaption->setText("Peak, mean and standard deviation are taken within the analysis window "
                        "(yellow, records " +
                        QString::number(w.a) + " to " + QString::number(w.b) +
                        "); a higher force outside it is not the peak.");
    lblCaption->show();
}

void frmBigPlot::cmdExit_Click() {
    // A copied chart has an empty identifier_, so Exit only closes it.
    if (Prog.MavekType && !identifier_.isEmpty())
        SaveForcePlotFiles();
    accept();
}

void frmBigPlot::SaveForcePlotFiles() {
    // With neither option set there is nothing to write and no message.
    if (!Param.SaveLoadTimeData && !Param.SaveLoadTimePlots)
        return;
    const QString folder = LoadTimeFolder();
    if (folder.isEmpty()) {
        MsgBox("No data file is open, so the load/time files of " + identifier_ +
                   " have not been saved.",
               Mb::Exclamation, "LOAD/TIME FILES NOT SAVED");
        return;
    }
    // The data file and the picture share one base name; the picture adds ".jpg".
    const QString base = LoadTimeFileBase(folder, identifier_);
    if (Param.SaveLoadTimeData)
        SaveLoadTimeData(base, forceText_);
    if (Param.SaveLoadTimePlots) {
        const QString fileName = base + ".jpg";
        // The picture is the chart view as it is drawn now, at its current size.
        const ImageFileResult saved = PictureBoxToFile(MSChart1->grab().toImage(), fileName);
        // A failed save is reported, but Exit still closes the window.
        if (!saved.ok())
            MsgBox("The force plot could not be saved as\r\n" + fileName + "\r\n" + saved.text,
                   Mb::Exclamation, "LOAD/TIME PLOTS NOT SAVED");
    }
}

frmBigPlot::~frmBigPlot() {
    SaveWindowPosition(this);
}

void frmBigPlot::WatchPoints() {
    const QList<QAbstractSeries*> series = MSChart1->chart()->series();
    for (int n = 0; n < series.size(); ++n) {
        auto* xy = qobject_cast<QXYSeries*>(series[n]);
        if (!xy)
            continue;
        // n is the series' position in the chart's list and is the fallback number for the
        // read-out.
        connect(xy, &QXYSeries::clicked, this, [this, xy, n](const QPointF& at) {
            // The clicked place is near a point; report the point itself.
            const QList<QPointF> points = xy->points();
            // A linear scan in data units finds the point nearest the click; ties keep the earlier
            // point.
            int nearest = 0;
            for (int i = 1; i < points.size(); ++i)
                if (QLineF(points[i], at).length() < QLineF(points[nearest], at).length())
                    nearest = i;
            // A chart of several series is drawn in pieces: name the series.
            const int tableSeries = Chart::TableSeriesOf(xy);
            // A series with no points shows nothing.
            if (!points.isEmpty())
                ShowPoint(tableSeries > 0 ? tableSeries : n + 1, nearest + 1, points[nearest].x(),
                          points[nearest].y());
        });
    }
}

void frmBigPlot::ShowPoint(int series, int index, double x, double y) {
    lblPoint->setText("Series " + QString::number(series) + ", index " + QString::number(index) +
                      ", coordinates (" + CoordinateText(x) + "," + CoordinateText(y) + ")");
}

void frmBigPlot::cmdCopy_Click() {
    // The clipboard gets the whole view as a pixmap, titles and axes included.
    QApplication::clipboard()->setPixmap(MSChart1->grab());
}

void frmBigPlot::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (restored_)
        SaveWindowPosition(this);
}

void frmBigPlot::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (restored_)
        SaveWindowPosition(this);
}
