/*
 * Builds the simulator's front panel and keeps it in step with a BendRig that it shares with the
 * program's step loop. Every switch and button goes through ChangeRig, which runs its change on
 * the rig under the bus mutex and then redraws. A 200 ms timer also redraws. Refresh reads the
 * rig's control switch, separation, stress, break log and pending faults under that same mutex.
 * ShowFibers and FiberText turn the present load into one list line for each fiber.
 */
#include "ui/frmSimulator.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "sim/BendRig.h"

namespace {

// How long after its button the drive's local/remote switch changes: time to
// start a move and watch the program meet the change.
constexpr int kSwitchDelaySeconds = 2;

}  // namespace

frmSimulator::frmSimulator(BendRig& rig, std::mutex& bus, QWidget* parent)
    : QWidget(parent, Qt::Tool), rig_(rig), bus_(bus) {
    setObjectName("frmSimulator");
    setWindowTitle("Simulated apparatus");

    chkLocal = new QCheckBox("Stepper motor drive under local control", this);
    chkDisable = new QCheckBox("Disable switch on", this);
    cmdInsertFiber = new QPushButton("Insert a fiber by hand", this);
    // Each toggle reaches the rig only through ChangeRig, so the bus is held while the rig
    // changes.
    connect(chkLocal, &QCheckBox::toggled, this,
            [this](bool on) { ChangeRig([on](BendRig& rig) { rig.SetLocalControl(on); }); });
    connect(chkDisable, &QCheckBox::toggled, this,
            [this](bool on) { ChangeRig([on](BendRig& rig) { rig.SetDisable(on); }); });
    connect(cmdInsertFiber, &QPushButton::clicked, this,
            [this] { ChangeRig([](BendRig& rig) { rig.InsertFiber(); }); });
    MakeFaultButtons();

    lblSeparation = new QLabel(this);
    lblFibers = new QLabel(this);
    lblBreaks = new QLabel(this);
    lblLastBreak = new QLabel(this);
    lblFaults = new QLabel(this);
    lstFibers = new QListWidget(this);
    lstFibers->setObjectName("lstFibers");
    lstFibers->setSelectionMode(QAbstractItemView::NoSelection);
    auto* truth = new QFormLayout;
    truth->addRow("Faceplate separation:", lblSeparation);
    truth->addRow("Fibers in place:", lblFibers);
    truth->addRow("Breaks so far:", lblBreaks);
    truth->addRow("Last break:", lblLastBreak);
    truth->addRow("Faults to come:", lblFaults);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkLocal);
    layout->addWidget(chkDisable);
    layout->addWidget(cmdInsertFiber);
    auto* faults = new QGridLayout;
    faults->addWidget(cmdMissFeed, 0, 0);
    faults->addWidget(cmdUnbreakable, 0, 1);
    faults->addWidget(cmdSwitchControlSoon, 1, 0);
    faults->addWidget(cmdClearFaults, 1, 1);
    layout->addLayout(faults);
    layout->addLayout(truth);
    layout->addWidget(lstFibers);

    timer_ = new QTimer(this);
    // Five redraws a second let the panel follow the rig as the step loop moves it, even when
    // nothing here is touched.
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, &frmSimulator::Refresh);
    timer_->start();
    Refresh();
}

void frmSimulator::MakeFaultButtons() {
    cmdMissFeed = new QPushButton("Miss the next loader feed", this);
    cmdUnbreakable = new QPushButton("Make the next fiber unbreakable", this);
    cmdSwitchControlSoon = new QPushButton(this);
    cmdClearFaults = new QPushButton("Cancel the faults to come", this);
    // Each click adds one more to what is already pending.
    connect(cmdMissFeed, &QPushButton::clicked, this, [this] {
        // The pending count is read and written back under one hold of the bus, so each click
        // raises it by exactly one: two clicks with none pending leave 2.
        ChangeRig([](BendRig& rig) { rig.RequestMissedFeeds(rig.MissedFeedsPending() + 1); });
    });
    connect(cmdUnbreakable, &QPushButton::clicked, this, [this] {
        ChangeRig(
            [](BendRig& rig) { rig.RequestUnbreakableFibers(rig.UnbreakableFibersPending() + 1); });
    });
    connect(cmdSwitchControlSoon, &QPushButton::clicked, this, [this] {
        ChangeRig([](BendRig& rig) {
            // The target is the opposite of the present setting: while the drive is local, the
            // click asks for remote control in two seconds.
            rig.RequestLocalControlAfterSeconds(kSwitchDelaySeconds, !rig.LocalControl());
        });
    });
    connect(cmdClearFaults, &QPushButton::clicked, this,
            [this] { ChangeRig([](BendRig& rig) { rig.ClearFaultRequests(); }); });
}

void frmSimulator::ChangeRig(const std::function<void(BendRig&)>& change) {
    {
        // The lock is released at the end of this inner block because Refresh takes the same
        // non-recursive mutex itself.
        const std::lock_guard<std::mutex> hold(bus_);
        change(rig_);
    }
    Refresh();
}

void frmSimulator::Refresh() {
    const std::lock_guard<std::mutex> hold(bus_);
    if (rig_.LocalControlSecondsLeft() >= 0)
        rig_.CatchUpWithClock();  // the change comes on time with the port idle
    {
        // The switch may have been flipped by a requested change.
        const QSignalBlocker quiet(chkLocal);
        // Without the blocker, setChecked would fire toggled, whose handler calls ChangeRig and
        // locks bus_ again while this function still holds it.
        chkLocal->setChecked(rig_.LocalControl());
    }
    // Names the control that a click would switch to, for example "Remote control in 2 s" while
    // the drive is local.
    cmdSwitchControlSoon->setText(QString("%1 control in %2 s")
                                      .arg(rig_.LocalControl() ? "Remote" : "Local")
                                      .arg(kSwitchDelaySeconds));
    lblFaults->setText(PendingFaultsText());
    // The separation is divided by 1000 and shown with three decimals: 12345 shows as "12.345 mm".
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
    // Shrinks or grows the list to the present fiber count; takeItem hands the item over and the
    // unique_ptr deletes it.
    while (lstFibers->count() > count) {
        const std::unique_ptr<QListWidgetItem> removed(lstFibers->takeItem(lstFibers->count() - 1));
    }
    while (lstFibers->count() < count) lstFibers->addItem(QString());
    for (int i = 0; i < count; ++i) {
        const QString text = FiberText(i);
        // Only lines whose text changed are rewritten, so the refresh five times a second leaves
        // the other items alone.
        if (lstFibers->item(i)->text() != text)
            lstFibers->item(i)->setText(text);
    }
}

QString frmSimulator::FiberText(int index) const {
    // The list index counts from 0, while the fiber numbers shown and logged count from 1.
    const QString name = QString("Fiber %1: ").arg(index + 1);
    // An infinite inert strength is what marks a fiber as unbreakable here.
    if (!rig_.Fibers().Broken(index))
        return name +
               (std::isinf(rig_.Fibers().InertStrength(index)) ? "intact (unbreakable)" : "intact");
    // The break of this fiber of the present load, the latest of the log.
    const std::vector<RigBreak>& breaks = rig_.Breaks();
    // Walks the log from newest to oldest and stops at the first entry of an earlier load, so a
    // break from a previous load never labels a fiber of this one.
    for (auto b = breaks.rbegin(); b != breaks.rend() && b->load == rig_.Loads(); ++b)
        if (b->fiber == index + 1)
            return name + QString("broken at %1 MPa").arg(b->stress, 0, 'f', 0);
    // The fiber is broken, yet no break of it appears in the present load's stretch of the log.
    return name + "broken";
}

QString frmSimulator::PendingFaultsText() const {
    const auto counted = [](int count, const QString& one, const QString& many) {
        return QString("%1 %2").arg(count).arg(count == 1 ? one : many);
    };
    QStringList parts;
    if (const int missed = rig_.MissedFeedsPending(); missed > 0)
        parts << counted(missed, "missed feed", "missed feeds");
    if (const int strong = rig_.UnbreakableFibersPending(); strong > 0)
        parts << counted(strong, "unbreakable fiber", "unbreakable fibers");
    if (rig_.LocalControlChangePending()) {
        const QString control = rig_.LocalControlChangeTo() ? "local control" : "remote control";
        const int32_t steps = rig_.LocalControlStepsLeft();
        // A step count of zero or more is shown in steps; otherwise the seconds left are shown
        // with one decimal.
        if (steps >= 0)
            parts << control + " after " + counted(steps, "step", "steps");
        else
            parts << QString("%1 in %2 s")
                         .arg(control)
                         .arg(rig_.LocalControlSecondsLeft(), 0, 'f', 1);
    }
    // For example, two missed feeds and a timed change read "2 missed feeds, local control in 1.4
    // s"; with nothing pending the label reads "none".
    return parts.isEmpty() ? QString("none") : parts.join(", ");
}
