#include "ui/frmSimulator.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "sim/BendRig.h"

frmSimulator::frmSimulator(BendRig& rig, QWidget* parent) : QWidget(parent, Qt::Tool), rig_(rig) {
    setObjectName("frmSimulator");
    setWindowTitle("Simulated apparatus");

    chkLocal = new QCheckBox("Stepper motor drive under local control", this);
    chkDisable = new QCheckBox("Disable switch on", this);
    cmdInsertFiber = new QPushButton("Insert a fiber by hand", this);
    connect(chkLocal, &QCheckBox::toggled, this, [this](bool on) { rig_.SetLocalControl(on); });
    connect(chkDisable, &QCheckBox::toggled, this, [this](bool on) { rig_.SetDisable(on); });
    connect(cmdInsertFiber, &QPushButton::clicked, this, [this] {
        rig_.InsertFiber();
        Refresh();
    });

    lblSeparation = new QLabel(this);
    lblFibers = new QLabel(this);
    lblBreaks = new QLabel(this);
    auto* truth = new QFormLayout;
    truth->addRow("Faceplate separation:", lblSeparation);
    truth->addRow("Fibers in place:", lblFibers);
    truth->addRow("Breaks so far:", lblBreaks);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkLocal);
    layout->addWidget(chkDisable);
    layout->addWidget(cmdInsertFiber);
    layout->addLayout(truth);

    timer_ = new QTimer(this);
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, &frmSimulator::Refresh);
    timer_->start();
    Refresh();
}

void frmSimulator::Refresh() {
    lblSeparation->setText(QString::number(rig_.Separation() / 1000.0, 'f', 3) + " mm");
    lblFibers->setText(QString::number(rig_.Fibers().Intact()) + " intact, stress " +
                       QString::number(rig_.Stress(), 'f', 0) + " MPa");
    lblBreaks->setText(QString::number(rig_.Breaks().size()));
}
