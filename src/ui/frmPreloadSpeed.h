#pragma once
// How fast the faceplates move to the preload position before the breaking
// move: the apparatus maximum, the standard speed, or the user's own.

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class LeaveValidation;

class frmPreloadSpeed : public QDialog {
    Q_OBJECT
public:
    explicit frmPreloadSpeed(QWidget* parent = nullptr);

    void optMode_Click(int index);
    // Closes the window unless the user speed just typed is refused.
    void cmdOK_Click();

    std::array<QRadioButton*, 3> optMode{};
    QLineEdit* txtSpeed = nullptr;
    QLabel* lblDescription = nullptr;
    QPushButton* cmdOK = nullptr;
    LeaveValidation* speedCheck = nullptr;

private:
    void Fill();
};
