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
#include "ui/Chart.h"
#include "ui/WindowPosition.h"

namespace {

// The plotted values are single-precision numbers widened for the chart: one
// that is exactly such a number is shown as that number ("19.62"), not with
// the digits the widening shows ("19.6200008392334").
QString CoordinateText(double value) {
    const float single = float(value);
    return double(single) == value ? FloatText(single) : NumberText(value);
}

}  // namespace

frmBigPlot::frmBigPlot(const QChart* source, QWidget* parent) : QDialog(parent) {
    setObjectName("frmBigPlot");
    setWindowTitle(source->title().isEmpty() ? QStringLiteral("Plot") : source->title());
    MSChart1 = Chart::NewChartView(this, "MSChart1");
    Chart::CopyChart(source, MSChart1->chart());
    lblPoint = new QLabel(this);
    lblPoint->setObjectName("lblPoint");
    cmdCopy = new QPushButton("&Copy", this);
    cmdCopy->setObjectName("cmdCopy");
    cmdExit = new QPushButton("E&xit", this);
    cmdExit->setObjectName("cmdExit");
    connect(cmdCopy, &QPushButton::clicked, this, &frmBigPlot::cmdCopy_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblPoint, 1);
    buttons->addWidget(cmdCopy);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MSChart1, 1);
    layout->addLayout(buttons);
    resize(800, 600);
    RestoreWindowPosition(this);
    restored_ = true;
    WatchPoints();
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
        connect(xy, &QXYSeries::clicked, this, [this, xy, n](const QPointF& at) {
            // The clicked place is near a point; report the point itself.
            const QList<QPointF> points = xy->points();
            int nearest = 0;
            for (int i = 1; i < points.size(); ++i)
                if (QLineF(points[i], at).length() < QLineF(points[nearest], at).length())
                    nearest = i;
            // A chart of several series is drawn in pieces: name the series.
            const int tableSeries = Chart::TableSeriesOf(xy);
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
