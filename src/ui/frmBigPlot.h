#pragma once
// One chart enlarged: a copy of a calibration chart (or a force plot) that
// the person can size, read points from, and copy to the clipboard. It keeps
// its position and size between openings.

#include <QDialog>

class QChart;
class QChartView;
class QLabel;
class QPushButton;

class frmBigPlot : public QDialog {
    Q_OBJECT
public:
    // Shows a copy of `source`.
    explicit frmBigPlot(const QChart* source, QWidget* parent = nullptr);
    // Shows the force against position of the last strip or pullout pull
    // (StripResult): the analysis window, the rest above the threshold and
    // the part outside it as three series. On the strip tester Exit saves
    // the record and the chart beside the data file when the options say so.
    static frmBigPlot* ForcePlot(QWidget* parent = nullptr);
    ~frmBigPlot() override;

    // The identifier of the pull a force plot shows; empty otherwise.
    QString Identifier() const { return identifier_; }

    // The read-out of a selected point of series `series` (1-based).
    void ShowPoint(int series, int index, double x, double y);
    void cmdCopy_Click();

    QChartView* MSChart1 = nullptr;
    QLabel* lblPoint = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdExit = nullptr;
    // What the force plot's statistics are taken over; hidden otherwise.
    QLabel* lblCaption = nullptr;

    void cmdExit_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    explicit frmBigPlot(QWidget* parent);
    void BuildControls();
    void FillForcePlot();
    void SaveForcePlotFiles();
    void WatchPoints();
    bool restored_ = false;
    QString identifier_;
    QString forceText_;
};
