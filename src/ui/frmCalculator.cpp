/*
 * Lays out the calculator as one grid, row by row (fiber parameters, the four result quantities,
 * two labels and Done), with row_ advancing as each row is added. Every editable box gets a
 * LeaveValidation callback that hands the text to calc_. The callback returns true when the
 * Calculator refuses the text. Otherwise it calls ShowResults, which rewrites all results from
 * calc_->Texts(), clears the boxes' modified flags and colours the entered box. A bend test
 * enables the coating, groove and gap boxes, and any other test enables coating EA and load.
 * UpDown1 steps the strain in whole tenths of a percent.
 */
#include "ui/frmCalculator.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "program/ProgramGlobals.h"
#include "params/NumberText.h"
#include "params/Parameters.h"
#include "ui/LeaveValidation.h"
#include "ui/SetupPanel.h"
#include "ui/frmHelp.h"

namespace {

const QColor kEnteredColour(255, 255, 0);  // the box entered last
const QString kNotApplicable = QStringLiteral(" n/a");
// Used by StepStrain: one arrow click moves the strain by 0.1 %.
constexpr double kStrainStep = 0.1;  // % per click of the arrows

// Validates when the user leaves the box or presses Enter in it.
void CheckOnEnter(QLineEdit* box, LeaveValidation* check) {
    // LeaveValidation covers leaving the box; this makes Enter run the same check.
    QObject::connect(box, &QLineEdit::returnPressed, check, [check] { check->Validate(); });
}

// Only the Base role changes, the colour behind the typed text.
void SetBase(QLineEdit* box, const QColor& colour) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
}

}  // namespace

frmCalculator::frmCalculator(QWidget* parent)
    : QDialog(parent), calc_(std::make_unique<Calculator>()) {
    setObjectName("Calculator");
    setWindowTitle("Stress / strain calculator");
    setModal(true);
    // The strip-force, pullout-force and proof testers share the tension
    // tester's explanation of the calculator.
    if (Prog.MavekType || Prog.DraxoType || Prog.QuilloType)
        BorrowHelpFile(this, Prog.AppPath + "/KORTEL.CHM");
    grid_ = new QGridLayout(this);
    const bool bend = Prog.IsBendTest;
    const Parameters& p = Param;

    // Each Add*Box call fills one row and advances row_.
    grid_->addWidget(new QLabel("<b>Fiber</b>", this), row_++, 0, 1, 3);
    txtDf = AddParameterBox("txtDf", "FiberDiameter", "Fiber diameter", "µm", true);
    txtDc = AddParameterBox("txtDc", "CoatingDiameter", "Coating diameter", "µm", bend);
    txtEo = AddParameterBox("txtEo", "Modulus", "Elastic modulus", "GPa", true);
    txtEa = AddParameterBox("txtEa", "ModulusA", "Modulus correction", "", true);
    txtZo = AddParameterBox("txtZo", "GrooveDepth", "Zero offset / groove depth", "µm", bend);
    txtGrooveAngle = AddParameterBox("txtGrooveAngle", "GrooveAngle", "Groove angle", "°", bend);
    txtCoatingEA = AddParameterBox("txtCoatingEA", "CoatingEA", "Coating EA", "N", !bend);
    // The boxes start from Param; boxes that do not apply to this test show the n/a text instead.
    txtDf->setText(NumberText(p.FiberDiameter));
    txtEo->setText(NumberText(p.Modulus));
    txtEa->setText(NumberText(p.ModulusA));
    txtDc->setText(bend ? NumberText(p.CoatingDiameter) : kNotApplicable);
    txtZo->setText(bend ? NumberText(p.GrooveDepth) : kNotApplicable);
    txtGrooveAngle->setText(bend ? NumberText(p.GrooveAngle) : kNotApplicable);
    txtCoatingEA->setText(bend ? kNotApplicable : NumberText(p.CoatingEA));

    grid_->addWidget(new QLabel("<b>Results</b>", this), row_++, 0, 1, 3);
    txtStress = AddQuantityBox("txtStress", CalcQuantity::Stress, "Stress", "MPa");
    txtStrain = AddQuantityBox("txtStrain", CalcQuantity::Strain, "Strain", "%");
    // row_ - 1 puts the arrows on the strain row, because AddQuantityBox has already moved row_
    // past it.
    UpDown1 = new UpDown("UpDown1", this);
    grid_->addWidget(UpDown1, row_ - 1, 3);
    connect(UpDown1, &UpDown::Stepped, this, &frmCalculator::StepStrain);
    txtGap = AddQuantityBox("txtGap", CalcQuantity::Gap, "Faceplate gap", "µm");
    txtLoad = AddQuantityBox("txtLoad", CalcQuantity::Load, "Load", "N");
    txtGap->setEnabled(bend);
    txtLoad->setEnabled(!bend);

    lblModulus = new QLabel(this);
    lblModulus->setObjectName("lblModulus");
    grid_->addWidget(lblModulus, row_++, 0, 1, 3);
    lblFiberLoad = new QLabel(this);
    lblFiberLoad->setObjectName("lblFiberLoad");
    grid_->addWidget(lblFiberLoad, row_++, 0, 1, 3);

    cmdDone = new QPushButton("&Done", this);
    cmdDone->setObjectName("cmdDone");
    // Enter belongs to the boxes: it enters the value typed.
    cmdDone->setAutoDefault(false);
    connect(cmdDone, &QPushButton::clicked, this, &QDialog::accept);
    grid_->addWidget(cmdDone, row_++, 2);
    // Fills the result boxes and labels from the values calc_ starts with, before the window is
    // shown.
    ShowResults();
}

// The parameters go back to the values they had when the window opened
// (calc_).
frmCalculator::~frmCalculator() {
    // A box losing the focus as the window is taken down checks nothing.
    qDeleteAll(findChildren<LeaveValidation*>());
}

QLineEdit* frmCalculator::AddParameterBox(const QString& name, const QString& key,
                                          const QString& caption, const QString& units,
                                          bool shown) {
    // A disabled box gets no validation, so its n/a text never reaches the Calculator.
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setEnabled(shown);
    grid_->addWidget(new QLabel(caption, this), row_, 0);
    grid_->addWidget(box, row_, 1);
    grid_->addWidget(new QLabel(units, this), row_++, 2);
    if (!shown)
        return box;
    auto* check = new LeaveValidation(box, [this, key](QString& text) {
        // key selects the parameter to change; a refused text makes the callback return true and
        // leaves the results as they were.
        if (!calc_->EditParameter(key, text))
            return true;
        ShowResults();
        return false;
    });
    CheckOnEnter(box, check);
    return box;
}

QLineEdit* frmCalculator::AddQuantityBox(const QString& name, CalcQuantity quantity,
                                         const QString& caption, const QString& units) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    grid_->addWidget(new QLabel(caption, this), row_, 0);
    grid_->addWidget(box, row_, 1);
    grid_->addWidget(new QLabel(units, this), row_++, 2);
    quantityBoxes_.insert(quantity, box);
    // Passing through a box without typing in it enters nothing, so the
    // rounded figure shown does not replace the one typed elsewhere.
    auto* check = new LeaveValidation(box, [this, box, quantity](QString& text) {
        // A box left unchanged is accepted without being entered again.
        if (!box->isModified())
            return false;
        if (!calc_->Enter(quantity, text))
            return true;
        ShowResults();
        // Returns the text ShowResults wrote into the box, the Calculator's own formatting of the
        // value.
        text = box->text();
        return false;
    });
    // Marking the box modified first makes Enter re-enter even an unchanged value, which the
    // isModified test would otherwise skip.
    connect(box, &QLineEdit::returnPressed, check, [box, check] {
        box->setModified(true);
        check->Validate();
    });
    return box;
}

void frmCalculator::ShowResults() {
    const CalculatorTexts texts = calc_->Texts();
    txtStress->setText(texts.stress);
    txtStrain->setText(texts.strain);
    txtGap->setText(texts.gap);
    txtLoad->setText(texts.load);
    lblModulus->setText(texts.modulus);
    lblFiberLoad->setText(texts.fiberLoad);
    // txtDf is never recoloured, so its Base colour serves as the normal one.
    const QColor normal = txtDf->palette().color(QPalette::Base);
    for (auto it = quantityBoxes_.cbegin(); it != quantityBoxes_.cend(); ++it) {
        // After each redraw a box counts as typed in only after a new edit.
        it.value()->setModified(false);
        SetBase(it.value(), it.key() == calc_->Entered() ? kEnteredColour : normal);
    }
}

void frmCalculator::StepStrain(int delta) {
    // The strain is rounded to a whole step before stepping: 0.37 % rounds to step 4, so up gives
    // 0.5 % and down gives 0.3 %. The result is kept between 0 and the Calculator's maximum
    // strain.
    const double steps = std::round(calc_->Strain() / kStrainStep) + delta;
    const double strain =
        std::clamp(steps * kStrainStep, 0.0, Calculator::Maximum(CalcQuantity::Strain));
    // A refused value leaves the display as it was.
    if (calc_->Enter(CalcQuantity::Strain, NumberText(strain)))
        ShowResults();
}

