/*
 * A tool window stands in for the operator's side of a simulated controller and shows its true
 * state. Each control sends a one-line command through the control_ callback. Every answer goes to
 * Show, which parses it into name=value fields and writes them to the labels. A timer sends "show"
 * every 250 ms, so the labels follow the controller even between commands. Load-cell apparatus
 * gets mass and drift boxes and a load label; others get a fiber button and a separation label,
 * and Show fills whichever label exists.
 */
#include "ui/frmScSimulator.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The name=value fields of an operator answer.
QMap<QString, QString> Fields(const QString& answer) {
    QMap<QString, QString> fields;
    // For example, "ok state=3 true=120" gives state → "3" and true → "120"; "ok", words without
    // '=' and words starting with '=' are dropped, and a repeated name keeps its last value.
    for (const QString& word : answer.split(' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = word.indexOf('=');
        if (equals > 0)
            fields.insert(word.left(equals), word.mid(equals + 1));
    }
    return fields;
}

QString OnOff(bool on) {
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

}  // namespace

// Numbers with no case here, such as 6, fall to the default and show as "state 6".
QString ControllerStateName(int state) {
    switch (state) {
        case 0:
            return "target reached";
        case 1:
            return "stopped by user";
        case 2:
            return "faceplate contact";
        case 3:
            return "break";
        case 4:
            return "hard limit";
        case 5:
            return "not safe to move";
        case 7:
            return "load too high";
        case 10:
            return "drive under local control";
        case 11:
            return "moving";
        case 12:
            return "paused at the apparatus";
        default:
            return "state " + QString::number(state);
    }
}

frmScSimulator::frmScSimulator(Control control, bool loadCell, QWidget* parent)
    : QWidget(parent, Qt::Tool), control_(std::move(control)) {
    setObjectName("frmScSimulator");
    setWindowTitle("Simulated apparatus");

    chkLocal = new QCheckBox("Stepper motor drive under local control", this);
    chkDisable = new QCheckBox("Disable switch on", this);
    chkKey = new QCheckBox("Key switch on", this);
    connect(chkLocal, &QCheckBox::toggled, this, [this](bool on) { Send("local " + OnOff(on)); });
    connect(chkDisable, &QCheckBox::toggled, this,
            [this](bool on) { Send("disable " + OnOff(on)); });
    connect(chkKey, &QCheckBox::toggled, this, [this](bool on) { Send("key " + OnOff(on)); });

    // The jog keys act while they are held down.
    cmdJogPlus = new QPushButton("Jog +", this);
    cmdJogMinus = new QPushButton("Jog -", this);
    // Holding the key sends "on" at press and "off" at release, so the jog lasts only while the
    // button is held.
    connect(cmdJogPlus, &QPushButton::pressed, this, [this] { Send("jog+ on"); });
    connect(cmdJogPlus, &QPushButton::released, this, [this] { Send("jog+ off"); });
    connect(cmdJogMinus, &QPushButton::pressed, this, [this] { Send("jog- on"); });
    connect(cmdJogMinus, &QPushButton::released, this, [this] { Send("jog- off"); });
    cmdPause = new QPushButton("Pause key", this);
    cmdPause->setToolTip("Holds a running move until the program sends it on");
    connect(cmdPause, &QPushButton::clicked, this, [this] { Send("pause"); });
    auto* keys = new QHBoxLayout;
    keys->addWidget(cmdJogPlus);
    keys->addWidget(cmdJogMinus);
    keys->addWidget(cmdPause);

    auto* operatorBox = new QGroupBox("At the apparatus", this);
    auto* operatorLayout = new QVBoxLayout(operatorBox);
    operatorLayout->addWidget(chkLocal);
    operatorLayout->addWidget(chkDisable);
    operatorLayout->addWidget(chkKey);
    operatorLayout->addLayout(keys);

    lblState = new QLabel(this);
    lblPosition = new QLabel(this);
    lblFibers = new QLabel(this);
    lblInputs = new QLabel(this);
    auto* truth = new QFormLayout;
    truth->addRow("Controller state:", lblState);
    truth->addRow("Motor position (true):", lblPosition);
    if (loadCell) {
        txtMass = new QDoubleSpinBox(this);
        txtMass->setObjectName("txtMass");
        txtMass->setRange(0, 100);
        txtMass->setDecimals(3);
        txtMass->setSingleStep(0.1);
        txtMass->setSuffix(" kg");
        // valueChanged fires on each step or keystroke, so every intermediate value is sent,
        // formatted to the box's three decimals.
        connect(txtMass, &QDoubleSpinBox::valueChanged, this,
                [this](double kg) { Send("mass " + QString::number(kg, 'f', 3)); });
        operatorLayout->addWidget(new QLabel("Calibration mass on the load cell:", this));
        operatorLayout->addWidget(txtMass);
        txtDrift = new QDoubleSpinBox(this);
        txtDrift->setObjectName("txtDrift");
        txtDrift->setRange(-100, 100);
        txtDrift->setDecimals(2);
        txtDrift->setSuffix(" au/s");
        connect(txtDrift, &QDoubleSpinBox::valueChanged, this,
                [this](double rate) { Send("drift " + QString::number(rate, 'f', 2)); });
        operatorLayout->addWidget(new QLabel("Zero drift of the load cell:", this));
        operatorLayout->addWidget(txtDrift);
        lblLoad = new QLabel(this);
        truth->addRow("Load on the cell:", lblLoad);
    } else {
        cmdInsertFiber = new QPushButton("Put a fresh fiber in by hand", this);
        connect(cmdInsertFiber, &QPushButton::clicked, this, [this] { Send("fibers 1"); });
        operatorLayout->addWidget(cmdInsertFiber);
        lblSeparation = new QLabel(this);
        truth->addRow("Faceplate separation:", lblSeparation);
    }
    truth->addRow("Fibers in place:", lblFibers);
    truth->addRow("Input lines:", lblInputs);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(operatorBox);
    layout->addLayout(truth);

    timer_ = new QTimer(this);
    timer_->setInterval(250);
    connect(timer_, &QTimer::timeout, this, &frmScSimulator::Refresh);
    timer_->start();
    // An immediate refresh fills the labels before the first timer tick.
    Refresh();
}

void frmScSimulator::Send(const QString& line) {
    // The answer to each command is shown at once rather than waiting for the next poll.
    Show(control_(line));
}

void frmScSimulator::Refresh() {
    Show(control_("show"));
}

void frmScSimulator::Show(const QString& answer) {
    // An answer without the "ok " prefix, an empty one included, only replaces the state text; the
    // other labels keep their last values.
    if (!answer.startsWith("ok ")) {
        lblState->setText(answer.isEmpty() ? QStringLiteral("no answer from the controller")
                                           : answer);
        return;
    }
    const QMap<QString, QString> f = Fields(answer);
    // A missing state field reads as empty and converts to 0, so it shows as " (target reached)";
    // state=3 shows as "3 (break)".
    lblState->setText(f.value("state") + " (" + ControllerStateName(f.value("state").toInt()) +
                      ")");
    lblPosition->setText(f.value("true") + " steps (the controller counts " + f.value("counter") +
                         ")");
    // These labels are null unless the constructor's matching branch created them.
    if (lblSeparation)
        lblSeparation->setText(f.value("separation") + " mm, stress " + f.value("stress") + " MPa");
    if (lblLoad)
        lblLoad->setText(f.value("load") + " N");
    lblFibers->setText(f.value("fibers") + " intact, " + f.value("breaks") +
                       " breaks in the last move");
    // The field is shown in upper case with a 0x prefix, for example "1f" becomes "0x1F".
    lblInputs->setText("0x" + f.value("inputs").toUpper());
}
