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
    ~frmBigPlot() override;

    // The read-out of a selected point of series `series` (1-based).
    void ShowPoint(int series, int index, double x, double y);
    void cmdCopy_Click();

    QChartView* MSChart1 = nullptr;
    QLabel* lblPoint = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdExit = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void WatchPoints();
    bool restored_ = false;
};
