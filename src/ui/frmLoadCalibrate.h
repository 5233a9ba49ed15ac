#pragma once
// A new calibration of the active channel: the person hangs known masses on
// the load cell and adds a point for each; the window fits signal against
// load, shows the points, both charts and the fit beside the present
// calibration, and on closing offers the fit as the channel's calibration.

#include <QDialog>
#include <array>

class QChartView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;

class frmLoadCalibrate : public QDialog {
    Q_OBJECT
public:
    explicit frmLoadCalibrate(QWidget* parent = nullptr);

    void tmrCal_Timer();
    void cmdAddPoint_Click();
    void cmdRemove_Click();
    void cmdClearData_Click();
    void cmdCopyData_Click();
    void cmdTest_Click();
    void optUnits_Click(int unit);
    void chkSnap_Click();
    void txtSerialNumber_Change(const QString& text);
    void grdCal_DblClick(int row);
    // Opens the large plot window with `chart`.
    void Chart_Click(QChartView* chart);
    // The points, the charts and both descriptions.
    void RefreshPoints();

    QLineEdit* txtSerialNumber = nullptr;
    QLineEdit* txtLoad = nullptr;
    std::array<QRadioButton*, 3> optUnits{};
    QCheckBox* chkSnap = nullptr;
    // On: closing offers the fit as the channel's calibration.
    QCheckBox* chkOffer = nullptr;
    QLabel* lblSignal = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblParametersNew = nullptr;
    QLabel* lblParametersOld = nullptr;
    QTableWidget* grdCal = nullptr;
    QChartView* MSChart1 = nullptr;
    QChartView* MSChart2 = nullptr;
    QTimer* tmrCal = nullptr;
    QPushButton* cmdAddPoint = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdClearData = nullptr;
    QPushButton* cmdCopyData = nullptr;
    QPushButton* cmdTest = nullptr;
    QPushButton* cmdFinish = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void ShowUnits();
};
