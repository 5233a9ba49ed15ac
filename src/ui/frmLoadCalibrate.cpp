/*
 * The window for a new load-cell calibration. The constructor builds the controls, then calls
 * ReadPointsWindowSettings, ShowUnits and PointsWindowLoad, copies the serial number from
 * LoadCell.NewCalibration and draws everything through RefreshPoints. Each command that changes
 * the points (add, remove, double-click, clear) calls a CalibrationCommands function and then
 * RefreshPoints, which refits and redraws the table, both charts and both descriptions. tmrCal
 * polls the live signal every 500 ms while the window is active. Commands that reach the
 * controller stop that timer around their work and are put off while the controller is busy.
 * Closing stops the timer and, unless the program is ending, hands the offer choice to
 * PointsWindowUnload.
 */
#include "ui/frmLoadCalibrate.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "startup/ProgramEnd.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "hw/Drive.h"
#include "hw/LoadCellPort.h"
#include "loadcell/CalibrationCommands.h"
#include "loadcell/LoadAdc.h"
#include "params/NumberText.h"
#include "ui/Chart.h"
#include "ui/frmBigPlot.h"
#include "ui/frmHelp.h"
#include "ui/LineBreaks.h"
#include "ui/WhenControllerFree.h"

using namespace CalibrationCommands;

namespace {

// The button is owned by `parent` and carries `name` as its object name; connecting and placing it
// are left to the caller.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Labels wrap, so the long calibration descriptions fit the narrow right-hand column.
QLabel* NewLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

}  // namespace

frmLoadCalibrate::frmLoadCalibrate(QWidget* parent) : QDialog(parent) {
    setObjectName("frmLoadCalibrate");
    // Every load-cell tester explains its calibration in the tension
    // tester's manual.
    BorrowHelpFile(this, Prog.AppPath + "/KORTEL.CHM");
    setWindowTitle("New load cell calibration");
    // Modal to the windows it was opened from only: the simulated apparatus's
    // panel, where the masses are hung, must stay usable.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);

    txtSerialNumber = new QLineEdit(this);
    txtSerialNumber->setObjectName("txtSerialNumber");
    txtLoad = new QLineEdit(this);
    txtLoad->setObjectName("txtLoad");
    auto* units = new QGroupBox("Mass", this);
    auto* unitLayout = new QHBoxLayout(units);
    auto* unitGroup = new QButtonGroup(this);
    // The index u is the value optUnits_Click casts to loadADC::MassUnit and the index ShowUnits
    // takes from CalWindow.Units, so the order of unitNames is tied to that enum's values.
    const std::array<QString, 3> unitNames = {"kg", "g", "lb"};
    for (int u = 0; u < 3; ++u) {
        optUnits[size_t(u)] = new QRadioButton(unitNames[size_t(u)], units);
        optUnits[size_t(u)]->setObjectName("optUnits" + QString::number(u));
        unitGroup->addButton(optUnits[size_t(u)], u);
        connect(optUnits[size_t(u)], &QRadioButton::clicked, this,
                [this, u] { optUnits_Click(u); });
        unitLayout->addWidget(optUnits[size_t(u)]);
    }
    chkSnap = new QCheckBox("Snap to whole 100 g", this);
    chkSnap->setObjectName("chkSnap");
    connect(chkSnap, &QCheckBox::clicked, this, &frmLoadCalibrate::chkSnap_Click);
    chkOffer = new QCheckBox("Offer this calibration when the window closes", this);
    chkOffer->setObjectName("chkOffer");
    // Ticked at first, so closing offers the fit unless the person unticks it.
    chkOffer->setChecked(true);

    lblSignal = NewLabel(this, "lblSignal");
    Label5 = NewLabel(this, "Label5");
    Label5->setText("signal:\nmaps to:");
    lblParametersNew = NewLabel(this, "lblParametersNew");
    lblParametersOld = NewLabel(this, "lblParametersOld");

    // The header labels and rows are filled from PointRows in RefreshPoints; the cells are
    // read-only, and a click selects a whole row.
    grdCal = new QTableWidget(0, 5, this);
    grdCal->setObjectName("grdCal");
    grdCal->verticalHeader()->hide();
    grdCal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCal->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Table rows count from 0, but grdCal_DblClick takes a point number counted from 1: a
    // double-click on row 0 removes point 1.
    connect(grdCal, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { grdCal_DblClick(row + 1); });

    MSChart1 = Chart::NewChartView(this, "MSChart1");
    MSChart2 = Chart::NewChartView(this, "MSChart2");
    // Releases on either chart's viewport are caught in eventFilter, which opens the large plot.
    for (QChartView* view : {MSChart1, MSChart2}) view->viewport()->installEventFilter(this);

    tmrCal = new QTimer(this);
    tmrCal->setObjectName("tmrCal");
    // The timer is not started here; changeEvent starts it when the window becomes active.
    tmrCal->setInterval(500);
    connect(tmrCal, &QTimer::timeout, this, &frmLoadCalibrate::tmrCal_Timer);

    cmdAddPoint = NewButton(this, "cmdAddPoint", "&Add point");
    cmdRemove = NewButton(this, "cmdRemove", "&Remove point...");
    cmdClearData = NewButton(this, "cmdClearData", "C&lear all");
    cmdCopyData = NewButton(this, "cmdCopyData", "&Copy data");
    cmdTest = NewButton(this, "cmdTest", "&Test");
    cmdFinish = NewButton(this, "cmdFinish", "&Finish");
    cmdAddPoint->setDefault(true);
    connect(cmdAddPoint, &QPushButton::clicked, this, &frmLoadCalibrate::cmdAddPoint_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmLoadCalibrate::cmdRemove_Click);
    connect(cmdClearData, &QPushButton::clicked, this, &frmLoadCalibrate::cmdClearData_Click);
    connect(cmdCopyData, &QPushButton::clicked, this, &frmLoadCalibrate::cmdCopyData_Click);
    connect(cmdTest, &QPushButton::clicked, this, &frmLoadCalibrate::cmdTest_Click);
    // Finish closes the window the same way as the close box, so it also ends in done.
    connect(cmdFinish, &QPushButton::clicked, this, &QWidget::close);
    connect(txtSerialNumber, &QLineEdit::textEdited, this,
            &frmLoadCalibrate::txtSerialNumber_Change);

    auto* entry = new QGridLayout;
    entry->addWidget(new QLabel("Load cell serial number:", this), 0, 0);
    entry->addWidget(txtSerialNumber, 0, 1);
    entry->addWidget(new QLabel("Mass of the next point:", this), 1, 0);
    entry->addWidget(txtLoad, 1, 1);
    entry->addWidget(units, 2, 0, 1, 2);
    entry->addWidget(chkSnap, 3, 0, 1, 2);
    entry->addWidget(Label5, 4, 0);
    entry->addWidget(lblSignal, 4, 1);
    entry->addWidget(cmdAddPoint, 5, 0);
    entry->addWidget(cmdRemove, 5, 1);
    entry->addWidget(cmdClearData, 6, 0);
    entry->addWidget(cmdCopyData, 6, 1);
    entry->addWidget(chkOffer, 7, 0, 1, 2);
    entry->addWidget(cmdTest, 8, 0);
    entry->addWidget(cmdFinish, 8, 1);

    auto* charts = new QHBoxLayout;
    charts->addWidget(MSChart1);
    charts->addWidget(MSChart2);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel("New calibration:", this));
    right->addWidget(lblParametersNew);
    right->addWidget(new QLabel("Present calibration:", this));
    right->addWidget(lblParametersOld);
    right->addWidget(grdCal, 1);
    right->addLayout(charts, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(entry);
    layout->addLayout(right, 1);
    resize(1000, 640);

    // The serial number is copied from LoadCell.NewCalibration only after PointsWindowLoad, and
    // RefreshPoints runs last, so the table and charts show what was loaded.
    ReadPointsWindowSettings();
    ShowUnits();
    PointsWindowLoad();
    txtSerialNumber->setText(LoadCell.NewCalibration.serial);
    RefreshPoints();
}

void frmLoadCalibrate::ShowUnits() {
    // CalWindow.Units indexes optUnits directly, so it must lie in 0..2.
    optUnits[size_t(CalWindow.Units)]->setChecked(true);
    chkSnap->setChecked(CalWindow.SnapTo100g);
}

void frmLoadCalibrate::RefreshPoints() {
    // The fit is redone first; the table, the residue chart and the new description are then drawn
    // from the state it leaves.
    loadADC::FitCalibration();
    const QList<QStringList> rows = PointRows();
    // The first row from PointRows is the header and the rest are the points, so a header and
    // three points give three table rows; front() is taken unconditionally, so PointRows must
    // return at least the header.
    grdCal->setHorizontalHeaderLabels(rows.front());
    grdCal->setRowCount(int(rows.size()) - 1);
    for (int r = 1; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grdCal->setItem(r - 1, c, new QTableWidgetItem(rows[r][c]));
    // Both charts plot against load, one point per CalibrationPoint: the signal in the first
    // chart, the residual in the second.
    QList<QPointF> signal, residue;
    for (const CalibrationPoint& p : LoadCell.Points) {
        signal.append({p.load, p.signal});
        residue.append({p.load, p.residual});
    }
    Chart::SetPoints(MSChart1->chart(), "Signal", signal, true);
    Chart::SetAxisTitles(MSChart1->chart(), "Load(N)", "Signal");
    Chart::SetPoints(MSChart2->chart(), "Residue", residue, true);
    Chart::SetAxisTitles(MSChart2->chart(), "Load(N)", "Residue");
    lblParametersNew->setText(loadADC::DescribeCalibration(LoadCell.NewCalibration));
    lblParametersOld->setText(loadADC::DescribeCalibration(loadADC::ActiveRecord()));
}

void frmLoadCalibrate::tmrCal_Timer() {
    std::optional<float> signal;
    // An empty text means there was no reading this tick, and the label keeps its last value; a
    // non-empty text is taken to come with a value in `signal`, which is dereferenced below.
    const QString text = LiveSignalText(signal);
    if (text.isEmpty())
        return;
    lblSignal->setText(WithLineBreaks(text));
    double m = 0, c = 0;
    // Snapping needs a usable fit: both terms numeric and a slope that is not zero, so the
    // division is defined. The live signal is turned back into a load by (signal − c) / m, and
    // EstimatedGrams makes the proposal; with m = 2, c = 10 and signal 210, it is given 100. The
    // field is left alone while it has focus, so typing is not overwritten.
    if (chkSnap->isChecked() && IsNumeric(LoadCell.NewCalibration.m, &m) && m != 0 &&
        IsNumeric(LoadCell.NewCalibration.c, &c) && !txtLoad->hasFocus())
        txtLoad->setText(QString::number(loadADC::EstimatedGrams((double(*signal) - c) / m)));
}

void frmLoadCalibrate::cmdAddPoint_Click() {
    // While the controller is busy, the click is put off to run again later, and nothing else
    // happens now.
    if (PutOffWhileControllerBusy(this, [this] { cmdAddPoint_Click(); }))
        return;
    // No poll of the live signal runs during the command, and the timer restarts even when adding
    // the point fails.
    tmrCal->stop();
    if (AddPointCommand(txtLoad->text()))
        RefreshPoints();
    tmrCal->start();
}

void frmLoadCalibrate::cmdRemove_Click() {
    RemoveCommand();
    RefreshPoints();
}

void frmLoadCalibrate::grdCal_DblClick(int row) {
    RemovePointAsked(row);
    RefreshPoints();
}

void frmLoadCalibrate::cmdClearData_Click() {
    ClearDataCommand();
    RefreshPoints();
}

void frmLoadCalibrate::cmdCopyData_Click() {
    Svc().dialogs->SetClipboardText(CopyDataText());
}

void frmLoadCalibrate::cmdTest_Click() {
    if (PutOffWhileControllerBusy(this, [this] { cmdTest_Click(); }))
        return;
    tmrCal->stop();
    if (LoadCellPort* port = TheLoadCellPort())
        port->ReadAveragedStatus();
    loadADC::ConfigureLoadSampling(-1, kMaxSamplesPerReading);
    tmrCal->start();
}

// `unit` is the radio button's index, 0 to 2.
void frmLoadCalibrate::optUnits_Click(int unit) {
    // The snap works in grams; the unit is chosen only while it is off.
    if (!chkSnap->isChecked())
        CalWindow.Units = loadADC::MassUnit(unit);
    ShowUnits();
}

void frmLoadCalibrate::chkSnap_Click() {
    CalWindow.SnapTo100g = chkSnap->isChecked();
}

void frmLoadCalibrate::txtSerialNumber_Change(const QString& text) {
    // A comma would split the record; a character the calibration file
    // cannot hold would be lost: such a character is refused as typed.
    if (!loadADC::SerialNumberAllowed(text)) {
        // The refused text is replaced by the last accepted serial, and the cursor moves back one
        // place to where it was before the refused character; at position 0 it stays at 0.
        const int at = txtSerialNumber->cursorPosition();
        txtSerialNumber->setText(LoadCell.NewCalibration.serial);
        txtSerialNumber->setCursorPosition(std::max(0, at - 1));
        return;
    }
    LoadCell.NewCalibration.serial = text;
}

void frmLoadCalibrate::Chart_Click(QChartView* chart) {
    // The large plot gets this window's chart and runs modally until the person closes it.
    frmBigPlot plot(chart->chart(), this);
    plot.exec();
}

bool frmLoadCalibrate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (QChartView* view : {MSChart1, MSChart2})
            if (watched == view->viewport()) {
                // Opened once this click is over, not inside its handler.
                QTimer::singleShot(0, this, [this, view] { Chart_Click(view); });
                // The release is consumed, so the chart view does not also handle it.
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void frmLoadCalibrate::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // Polling happens only while the window is active: a modal window opened over it, such as
        // the large plot, stops the timer until it returns.
        if (isActiveWindow())
            tmrCal->start();
        else
            tmrCal->stop();
    }
    QDialog::changeEvent(event);
}

void frmLoadCalibrate::done(int result) {
    // The timer is stopped first, so no poll runs while the points window is unloaded.
    tmrCal->stop();
    // Closed because the program ends: nothing is offered.
    if (!ProgramEndGlobals.Ending)
        PointsWindowUnload(chkOffer->isChecked());
    QDialog::done(result);
}
