#pragma once
// The stress/strain calculator: type a stress, a strain, a faceplate gap
// (bend tester) or a load (tension tester) and see the others, with the fiber
// parameters editable beside them. The box entered last is yellow, and a
// parameter change is carried through from it. Closing the window puts the
// fiber parameters back as they were.

#include <QDialog>
#include <QMap>
#include <memory>

#include "mechanics/Calculator.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class UpDown;

class frmCalculator : public QDialog {
    Q_OBJECT
public:
    explicit frmCalculator(QWidget* parent = nullptr);
    ~frmCalculator() override;

    // Shows the current results, the yellow box, and the labels.
    void ShowResults();

    QLineEdit* txtDf = nullptr;
    QLineEdit* txtDc = nullptr;
    QLineEdit* txtEo = nullptr;
    QLineEdit* txtEa = nullptr;
    QLineEdit* txtZo = nullptr;
    QLineEdit* txtGrooveAngle = nullptr;
    QLineEdit* txtCoatingEA = nullptr;
    QLineEdit* txtStress = nullptr;
    QLineEdit* txtStrain = nullptr;
    QLineEdit* txtGap = nullptr;
    QLineEdit* txtLoad = nullptr;
    QLabel* lblModulus = nullptr;
    QLabel* lblFiberLoad = nullptr;
    QPushButton* cmdDone = nullptr;
    UpDown* UpDown1 = nullptr;  // steps the strain

private:
    QLineEdit* AddParameterBox(const QString& name, const QString& key, const QString& caption,
                               const QString& units, bool shown);
    QLineEdit* AddQuantityBox(const QString& name, CalcQuantity quantity, const QString& caption,
                              const QString& units);
    void StepStrain(int delta);

    std::unique_ptr<Calculator> calc_;
    QMap<CalcQuantity, QLineEdit*> quantityBoxes_;
    QGridLayout* grid_ = nullptr;
    int row_ = 0;
};
