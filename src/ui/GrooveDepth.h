#pragma once
// The groove-depth window: measures faceplates with several grooves side by
// side, moving the faceplate sideways with the automatic loader's lateral
// drive and taking a good zero at each groove and land.

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class GrooveDepth : public QDialog {
    Q_OBJECT
public:
    explicit GrooveDepth(QWidget* parent = nullptr);
    ~GrooveDepth() override;

    void cmdGo_Click();
    void cmdContact_Click();
    void cmdL_Click();
    void cmdR_Click();
    void cmdU_Click();
    void cmdD_Click();
    void cmdGotoFirst_Click();
    void cmdGotoLast_Click();
    void cmdStop_Click();
    void cmdZero_Click();

    QLineEdit* txtSN = nullptr;
    QLineEdit* txtGS = nullptr;
    QLineEdit* txtNG = nullptr;
    QComboBox* cboStep = nullptr;      // steps of the motor's move out or in
    QComboBox* cboSideways = nullptr;  // loader steps of a sideways move
    QPushButton* cmdGo = nullptr;
    QPushButton* cmdContact = nullptr;
    QPushButton* cmdL = nullptr;
    QPushButton* cmdR = nullptr;
    QPushButton* cmdU = nullptr;
    QPushButton* cmdD = nullptr;
    QPushButton* cmdGotoFirst = nullptr;
    QPushButton* cmdGotoLast = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdZero = nullptr;
    QLabel* lblPosition = nullptr;
    QLabel* lblSideways = nullptr;
    QListWidget* lstReadout = nullptr;

    // Told after every command that may have moved the motor.
    std::function<void()> onChanged;

private:
    void ShowPosition();
    void Changed();
    int StepSize(const QComboBox* box) const;
    bool SweepInputs(int32_t& spacing, int& count);
};
