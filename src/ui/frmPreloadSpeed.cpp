/*
 * A modal dialog chooses how the preload speed is set: three radio buttons, the third of which
 * enables a box for the user's speed. Fill takes the first two captions and the description from
 * PreloadSpeedWindowCaptions and shows the current Param values. Each mode click goes to
 * ChoosePreloadSpeedMode, whose result enables or disables the box. The box is checked against
 * PreloadUserSpeed's rules by a LeaveValidation, and OK closes the window only when that check has
 * not refused the text.
 */
#include "ui/frmPreloadSpeed.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "params/NumberText.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "params/SetupPanelLogic.h"
#include "ui/LeaveValidation.h"

frmPreloadSpeed::frmPreloadSpeed(QWidget* parent) : QDialog(parent) {
    setObjectName("frmPreloadSpeed");
    setWindowTitle("Preload speed");
    setModal(true);
    auto* grid = new QGridLayout(this);
    auto* group = new QButtonGroup(this);
    for (int k = 0; k < 3; ++k) {
        optMode[k] = new QRadioButton(this);
        optMode[k]->setObjectName("optMode" + QString::number(k));
        group->addButton(optMode[k], k);
        connect(optMode[k], &QRadioButton::clicked, this, [this, k] { optMode_Click(k); });
        // The first two buttons span all three columns; the third takes one, since the speed box
        // and its unit share its row.
        grid->addWidget(optMode[k], k, 0, 1, k == 2 ? 1 : 3);
    }
    optMode[2]->setText("User value");
    txtSpeed = new QLineEdit(this);
    txtSpeed->setObjectName("txtSpeed");
    speedCheck = new LeaveValidation(
        txtSpeed, [](QString& text) { return profValidate("PreloadUserSpeed", text); });
    grid->addWidget(txtSpeed, 2, 1);
    grid->addWidget(new QLabel("µm/s", this), 2, 2);
    lblDescription = new QLabel(this);
    lblDescription->setObjectName("lblDescription");
    lblDescription->setWordWrap(true);
    grid->addWidget(lblDescription, 3, 0, 1, 3);
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmPreloadSpeed::cmdOK_Click);
    grid->addWidget(cmdOK, 4, 2);
    setMinimumWidth(420);
    Fill();
}

void frmPreloadSpeed::Fill() {
    const PreloadSpeedCaptions captions = PreloadSpeedWindowCaptions();
    optMode[0]->setText(captions.options[0]);
    optMode[1]->setText(captions.options[1]);
    lblDescription->setText(captions.description);
    // An out-of-range mode, for example -1 or 3, shows the first option without changing
    // Param.PreloadSpeedMode.
    const int mode =
        Param.PreloadSpeedMode >= 0 && Param.PreloadSpeedMode < 3 ? Param.PreloadSpeedMode : 0;
    optMode[mode]->setChecked(true);
    txtSpeed->setText(NumberText(Param.PreloadUserSpeed));
    txtSpeed->setEnabled(mode == 2);
}

void frmPreloadSpeed::optMode_Click(int index) {
    // The user value stays in the box for a later return to it.
    txtSpeed->setEnabled(ChoosePreloadSpeedMode(index));
}

void frmPreloadSpeed::cmdOK_Click() {
    // A click on OK has already checked the box on the way out of it; the
    // Enter key has not.
    if (speedCheck->Refused())
        return;
    // With the focus still in the box (Enter reached the default button), the text has not been
    // checked yet, so it is checked now.
    if (txtSpeed->hasFocus() && !speedCheck->Validate())
        return;
    accept();
}
