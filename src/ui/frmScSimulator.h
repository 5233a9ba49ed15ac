#pragma once
// The simulated System Controller's front panel: the switches and keys an
// operator works at the apparatus (local/remote control, Disable, Jog + and
// Jog -, the key switch, the pause key), a calibration mass on the load
// cell or a fiber put in by hand, and what the rig truly does. The
// controller runs as a program of its own; the panel works it through the
// simulator's operator channel, one line a command.

#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTimer;

class frmScSimulator : public QWidget {
    Q_OBJECT
public:
    // Sends one operator line and returns the answer (empty when none came).
    using Control = std::function<QString(const QString&)>;

    frmScSimulator(Control control, bool loadCell, QWidget* parent = nullptr);

    QCheckBox* chkLocal = nullptr;
    QCheckBox* chkDisable = nullptr;
    QCheckBox* chkKey = nullptr;
    QPushButton* cmdJogPlus = nullptr;
    QPushButton* cmdJogMinus = nullptr;
    QPushButton* cmdPause = nullptr;
    QPushButton* cmdInsertFiber = nullptr;  // bend apparatus
    QDoubleSpinBox* txtMass = nullptr;      // load-cell apparatus
    QDoubleSpinBox* txtDrift = nullptr;     // load-cell apparatus
    QLabel* lblState = nullptr;
    QLabel* lblPosition = nullptr;
    QLabel* lblSeparation = nullptr;  // bend apparatus
    QLabel* lblFibers = nullptr;
    QLabel* lblLoad = nullptr;  // load-cell apparatus
    QLabel* lblInputs = nullptr;

    // Asks the simulator for the truth and shows it.
    void Refresh();

private:
    void Send(const QString& line);
    void Show(const QString& answer);

    Control control_;
    QTimer* timer_ = nullptr;
};

// The words for a controller state code.
QString ControllerStateName(int state);
