/*
 * Builds the modal groove-depth dialog: fields for the serial number, groove spacing and groove
 * count, two step-size choices, and buttons whose handlers each call one motion routine and then
 * Changed, which refreshes the motor and sideways readouts and calls onChanged if it is set. A 200
 * ms timer refreshes the same readouts between commands, so they keep moving during a long sweep.
 * The constructor calls OpenGrooveDepthWindow and the destructor CloseGrooveDepthWindow, so that
 * pair brackets the dialog's whole life. Sweep contacts reach the list on the right through a
 * ListReadout that exists only while cmdGo_Click runs.
 */
#include "ui/GrooveDepth.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "seams/Services.h"
#include "hw/Motor.h"
#include "motion/GrooveMeasurement.h"
#include "motion/Motion.h"
#include "motion/ZeroPosition.h"
#include "params/Parameters.h"
#include "ui/CommandButton.h"

namespace {

// The good-zero contacts as they come, one line each.
class ListReadout : public ContactReadout {
public:
    // The list is not owned; it belongs to the dialog, which outlives every readout made in
    // cmdGo_Click.
    explicit ListReadout(QListWidget* list) : list_(list) {}
    void Clear() override { list_->clear(); }
    void Add(int32_t position) override {
        list_->addItem(QString::number(position));
        // Each new contact is scrolled into view, so the latest reading stays visible however long
        // the list grows.
        list_->scrollToBottom();
    }

private:
    QListWidget* list_;
};

QComboBox* StepChoice(QWidget* parent, const QString& name, std::initializer_list<int> sizes) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // The size is both the shown text and the item data, so StepSize reads it back as an int
    // without parsing the text.
    for (int size : sizes) box->addItem(QString::number(size), size);
    return box;
}

}  // namespace

GrooveDepth::GrooveDepth(QWidget* parent) : QDialog(parent) {
    setObjectName("GrooveDepth");
    setWindowTitle("Groove depth");
    setModal(true);
    txtSN = new QLineEdit("TestSN#", this);
    txtSN->setObjectName("txtSN");
    txtGS = new QLineEdit(this);
    txtGS->setObjectName("txtGS");
    txtNG = new QLineEdit(this);
    txtNG->setObjectName("txtNG");
    cboStep = StepChoice(this, "cboStep", {1, 10, 100, 1000});
    cboSideways = StepChoice(this, "cboSideways", {1, 10, 100});
    cmdGo = MakeCommandButton(this, "cmdGo", "&Go", "Measure every groove and land");
    cmdContact = MakeCommandButton(this, "cmdContact", "&Contact", "Run to faceplate contact");
    cmdL = MakeCommandButton(this, "cmdL", "Move out", "Open the faceplates by the step size");
    cmdR = MakeCommandButton(this, "cmdR", "Move in", "Close the faceplates by the step size");
    cmdU = MakeCommandButton(this, "cmdU", "Sideways +", "Move the faceplate sideways one way");
    cmdD =
        MakeCommandButton(this, "cmdD", "Sideways -", "Move the faceplate sideways the other way");
    cmdGotoFirst = MakeCommandButton(this, "cmdGotoFirst", "&First groove",
                                     "Move sideways to the first groove");
    cmdGotoLast =
        MakeCommandButton(this, "cmdGotoLast", "&Last groove", "Move sideways to the last groove");
    cmdStop = MakeCommandButton(this, "cmdStop", "&Stop",
                                "Stop the measurement before its next position");
    cmdZero = MakeCommandButton(this, "cmdZero", "&Zero", "Make the present position zero");
    lblPosition = new QLabel(this);
    lblPosition->setObjectName("lblPosition");
    lblSideways = new QLabel(this);
    lblSideways->setObjectName("lblSideways");
    lstReadout = new QListWidget(this);
    lstReadout->setObjectName("lstReadout");

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Serial number", this), 0, 0);
    grid->addWidget(txtSN, 0, 1);
    grid->addWidget(new QLabel("Groove spacing (loader steps)", this), 1, 0);
    grid->addWidget(txtGS, 1, 1);
    grid->addWidget(new QLabel("Number of grooves", this), 2, 0);
    grid->addWidget(txtNG, 2, 1);
    grid->addWidget(cmdGo, 3, 0);
    grid->addWidget(cmdStop, 3, 1);
    grid->addWidget(new QLabel("Motor step", this), 4, 0);
    grid->addWidget(cboStep, 4, 1);
    grid->addWidget(cmdL, 5, 0);
    grid->addWidget(cmdR, 5, 1);
    grid->addWidget(cmdContact, 6, 0);
    grid->addWidget(cmdZero, 6, 1);
    grid->addWidget(new QLabel("Sideways step", this), 7, 0);
    grid->addWidget(cboSideways, 7, 1);
    grid->addWidget(cmdU, 8, 0);
    grid->addWidget(cmdD, 8, 1);
    grid->addWidget(cmdGotoFirst, 9, 0);
    grid->addWidget(cmdGotoLast, 9, 1);
    grid->addWidget(new QLabel("Position", this), 10, 0);
    grid->addWidget(lblPosition, 10, 1);
    grid->addWidget(new QLabel("Sideways", this), 11, 0);
    grid->addWidget(lblSideways, 11, 1);
    // The readout list spans all twelve rows in a third column, beside every control.
    grid->addWidget(lstReadout, 0, 2, 12, 1);

    connect(cmdGo, &QPushButton::clicked, this, &GrooveDepth::cmdGo_Click);
    connect(cmdContact, &QPushButton::clicked, this, &GrooveDepth::cmdContact_Click);
    connect(cmdL, &QPushButton::clicked, this, &GrooveDepth::cmdL_Click);
    connect(cmdR, &QPushButton::clicked, this, &GrooveDepth::cmdR_Click);
    connect(cmdU, &QPushButton::clicked, this, &GrooveDepth::cmdU_Click);
    connect(cmdD, &QPushButton::clicked, this, &GrooveDepth::cmdD_Click);
    connect(cmdGotoFirst, &QPushButton::clicked, this, &GrooveDepth::cmdGotoFirst_Click);
    connect(cmdGotoLast, &QPushButton::clicked, this, &GrooveDepth::cmdGotoLast_Click);
    connect(cmdStop, &QPushButton::clicked, this, &GrooveDepth::cmdStop_Click);
    connect(cmdZero, &QPushButton::clicked, this, &GrooveDepth::cmdZero_Click);
    // A sweep moves for minutes and ends in a message box: the readings are
    // kept current while it runs, not only when a command returns.
    auto* refresh = new QTimer(this);
    // Five refreshes a second; the timer is parented to the dialog, so it stops when the dialog is
    // destroyed.
    refresh->setInterval(200);
    connect(refresh, &QTimer::timeout, this, &GrooveDepth::ShowPosition);
    refresh->start();
    OpenGrooveDepthWindow();
    Changed();
}

GrooveDepth::~GrooveDepth() {
    CloseGrooveDepthWindow();
}

void GrooveDepth::ShowPosition() {
    lblPosition->setText(QString::number(Motor.MotorPosition));
    lblSideways->setText(QString::number(Groove.Lateral));
}

void GrooveDepth::Changed() {
    // Refreshes at once rather than waiting up to 200 ms for the timer.
    ShowPosition();
    if (onChanged)
        onChanged();
}

int GrooveDepth::StepSize(const QComboBox* box) const {
    // The item data set by StepChoice, e.g. 100 when "100" is chosen; a combo with no current item
    // would give 0.
    return box->currentData().toInt();
}

// Stops at the first field that does not parse and shows its message, so at most one message
// appears; on success both outputs hold the parsed values.
bool GrooveDepth::SweepInputs(int32_t& spacing, int& count) {
    bool ok = false;
    spacing = txtGS->text().trimmed().toInt(&ok);
    if (!ok) {
        MsgBox("None numeric groove spacing");
        return false;
    }
    count = txtNG->text().trimmed().toInt(&ok);
    if (!ok) {
        MsgBox("None numeric # grooves");
        return false;
    }
    return true;
}

void GrooveDepth::cmdGo_Click() {
    // The readout lives on this stack frame, so MeasureGrooveDepths may use it only until it
    // returns.
    ListReadout readout(lstReadout);
    // The three texts go to the measurement as typed; it is handed them unparsed, unlike
    // cmdGotoLast_Click, which checks them through SweepInputs first.
    MeasureGrooveDepths(txtSN->text(), txtGS->text(), txtNG->text(), &readout);
    Changed();
}

void GrooveDepth::cmdContact_Click() {
    GrooveContact();
    Changed();
}

void GrooveDepth::cmdL_Click() {
    // Target is the present position plus the chosen step at half the maximum step rate, e.g.
    // position 500 with step 100 moves to 600.
    Move(Motor.MotorPosition + StepSize(cboStep), Param.MaxStepRate / 2.0, kMoveAwayMask,
         kMoveAwayMask, "Move out");
    Changed();
}

void GrooveDepth::cmdR_Click() {
    // The opposite direction: from 500 with step 100 the target is 400, with its own pair of flags
    // for the move.
    Move(Motor.MotorPosition - StepSize(cboStep), Param.MaxStepRate / 2.0, kStopWatchDisable,
         kContactReports, "Move in");
    Changed();
}

void GrooveDepth::cmdU_Click() {
    MoveSideways(StepSize(cboSideways));
    Changed();
}

void GrooveDepth::cmdD_Click() {
    // The same step size, negated, moves the other way.
    MoveSideways(-StepSize(cboSideways));
    Changed();
}

void GrooveDepth::cmdGotoFirst_Click() {
    MoveSidewaysTo(0);
    Changed();
}

void GrooveDepth::cmdGotoLast_Click() {
    GrooveSweep sweep;
    // Bad input leaves without Changed, since nothing has moved.
    if (!SweepInputs(sweep.spacing, sweep.count))
        return;
    // The target is worked out from the spacing and count just entered, not from any earlier
    // sweep.
    MoveSidewaysTo(LastGrooveLateral(sweep));
    Changed();
}

void GrooveDepth::cmdStop_Click() {
    // Only sets the shared flag and calls no Changed, since nothing moves here; the 200 ms timer
    // keeps the readouts current.
    Groove.StopRequested = true;
}

void GrooveDepth::cmdZero_Click() {
    // After the message, Changed shows the new zero in the position label.
    SetMotorPosition(0);
    MsgBox("Zero motor drive");
    Changed();
}
