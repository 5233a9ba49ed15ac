#pragma once
// The simulated apparatus's front panel: the switches an operator would flip
// on the real stepper-motor drive (local/remote control, Disable), a fiber
// inserted by hand, and what the rig truly does (faceplate separation, stress
// on the fibers, each fiber of the present load intact or broken, the last
// break). Shown beside the program when it runs on the
// simulated apparatus, so the checks the program asks for can be made.

#include <QWidget>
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
    QLabel* lblSeparation = nullptr;
    QLabel* lblFibers = nullptr;
    QLabel* lblBreaks = nullptr;
    QLabel* lblLastBreak = nullptr;
    QListWidget* lstFibers = nullptr;  // the present load, one line a fiber

    void Refresh();

private:
    void ShowFibers();
    QString FiberText(int index) const;

    BendRig& rig_;
    std::mutex& bus_;
    QTimer* timer_ = nullptr;
};
