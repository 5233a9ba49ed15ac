#pragma once
// The simulated apparatus's front panel: the switches an operator would flip
// on the real stepper-motor drive (local/remote control, Disable), a fiber
// inserted by hand, and what the rig truly does (faceplate separation, stress
// on the fibers, each fiber of the present load intact or broken, the last
// break), and faults to be made on request: a loader feed that misses, a
// fiber that will not break, the drive going to local control a moment
// later. Shown beside the program when it runs on the simulated apparatus,
// so the checks the program asks for can be made.

#include <QWidget>
#include <functional>
#include <mutex>

class BendRig;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

class frmSimulator : public QWidget {
    Q_OBJECT
public:
    // `bus` is held while the panel looks at or changes the rig: the
    // program's step loop may be working it from another thread.
    frmSimulator(BendRig& rig, std::mutex& bus, QWidget* parent = nullptr);

    QCheckBox* chkLocal = nullptr;
    QCheckBox* chkDisable = nullptr;
    QPushButton* cmdInsertFiber = nullptr;
    QPushButton* cmdMissFeed = nullptr;
    QPushButton* cmdUnbreakable = nullptr;
    QPushButton* cmdSwitchControlSoon = nullptr;  // the other control in 2 s
    QPushButton* cmdClearFaults = nullptr;
    QLabel* lblFaults = nullptr;  // the faults still to come
    QLabel* lblSeparation = nullptr;
    QLabel* lblFibers = nullptr;
    QLabel* lblBreaks = nullptr;
    QLabel* lblLastBreak = nullptr;
    QListWidget* lstFibers = nullptr;  // the present load, one line a fiber

    void Refresh();

private:
    void MakeFaultButtons();
    // Runs `change` on the rig with the bus held, then shows the result.
    void ChangeRig(const std::function<void(BendRig&)>& change);
    void ShowFibers();
    QString FiberText(int index) const;
    QString PendingFaultsText() const;

    BendRig& rig_;
    std::mutex& bus_;
    QTimer* timer_ = nullptr;
};
