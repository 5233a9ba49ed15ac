#include "ui/frmSimulator.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "sim/BendRig.h"

frmSimulator::frmSimulator(BendRig& rig, std::mutex& bus, QWidget* parent)
    : QWidget(parent, Qt::Tool), rig_(rig), bus_(bus) {
    setObjectName("frmSimulator");
    setWindowTitle("Simulated apparatus");

    chkLocal = new QCheckBox("Stepper motor drive under local control", this);
    chkDisable = new QCheckBox("Disable switch on", this);
    cmdInsertFiber = new QPushButton("Insert a fiber by hand", this);
    connect(chkLocal, &QCheckBox::toggled, this, [this](bool on) {
        const std::lock_guard<std::mutex> hold(bus_);
        rig_.SetLocalControl(on);
    });
    connect(chkDisable, &QCheckBox::toggled, this, [this](bool on) {
        const std::lock_guard<std::mutex> hold(bus_);
        rig_.SetDisable(on);
    });
    connect(cmdInsertFiber, &QPushButton::clicked, this, [this] {
        {
            const std::lock_guard<std::mutex> hold(bus_);
            rig_.InsertFiber();
        }
        Refresh();
    });

    lblSeparation = new QLabel(this);
    lblFibers = new QLabel(this);
    lblBreaks = new QLabel(this);
    lblLastBreak = new QLabel(this);
    lstFibers = new QListWidget(this);
    lstFibers->setObjectName("lstFibers");
    lstFibers->setSelectionMode(QAbstractItemView::NoSelection);
    auto* truth = new QFormLayout;
    truth->addRow("Faceplate separation:", lblSeparation);
    truth->addRow("Fibers in place:", lblFibers);
    truth->addRow("Breaks so far:", lblBreaks);
    truth->addRow("Last break:", lblLastBreak);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkLocal);
    layout->addWidget(chkDisable);
    layout->addWidget(cmdInsertFiber);
    layout->addLayout(truth);
    layout->addWidget(lstFibers);

    timer_ = new QTimer(this);
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, &frmSimulator::Refresh);
    timer_->start();
    Refresh();
}

void frmSimulator::Refresh() {
    const std::lock_guard<std::mutex> hold(bus_);
    lblSeparation->setText(QString::number(rig_.Separation() / 1000.0, 'f', 3) + " mm");
    // With the faceplates touching, a fiber's bend would have no radius.
    const double stress = rig_.Stress();
    const QString stressText =
        std::isfinite(stress) ? QString::number(stress, 'f', 0) + " MPa" : QString("-");
    lblFibers->setText(QString::number(rig_.Fibers().Intact()) + " intact, stress " + stressText);
    lblBreaks->setText(QString::number(rig_.Breaks().size()));
    const std::vector<RigBreak>& breaks = rig_.Breaks();
    if (breaks.empty()) {
        lblLastBreak->setText("none");
    } else {
        const RigBreak& last = breaks.back();
        lblLastBreak->setText(QString("fiber %1 of load %2 at %3 MPa, %4 mm")
                                  .arg(last.fiber)
                                  .arg(last.load)
                                  .arg(last.stress, 0, 'f', 0)
                                  .arg(last.separation / 1000.0, 0, 'f', 3));
    }
    ShowFibers();
}

void frmSimulator::ShowFibers() {
    const int count = rig_.Fibers().Count();
    while (lstFibers->count() > count) {
        const std::unique_ptr<QListWidgetItem> removed(lstFibers->takeItem(lstFibers->count() - 1));
    }
    while (lstFibers->count() < count) lstFibers->addItem(QString());
    for (int i = 0; i < count; ++i) {
        const QString text = FiberText(i);
        if (lstFibers->item(i)->text() != text)
            lstFibers->item(i)->setText(text);
    }
}

QString frmSimulator::FiberText(int index) const {
    const QString name = QString("Fiber %1: ").arg(index + 1);
    if (!rig_.Fibers().Broken(index))
        return name + "intact";
    // The break of this fiber of the present load, the latest of the log.
    const std::vector<RigBreak>& breaks = rig_.Breaks();
    for (auto b = breaks.rbegin(); b != breaks.rend() && b->load == rig_.Loads(); ++b)
        if (b->fiber == index + 1)
            return name + QString("broken at %1 MPa").arg(b->stress, 0, 'f', 0);
    return name + "broken";
}
