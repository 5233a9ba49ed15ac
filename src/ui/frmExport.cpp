/*
 * Builds an export dialog with three source and two destination radio buttons and a header check
 * box. On Go it passes the choices to ExportGrid along with the grid selection copied at
 * construction. The header box starts from GridCmd.IncludeHeaders. Done accepts the dialog, while
 * Go leaves it open, so one window can run several exports.
 */
#include "ui/frmExport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/GridCommands.h"

frmExport::frmExport(const GridSelection& selection, QWidget* parent)
    : QDialog(parent), selection_(selection) {
    setObjectName("frmExport");
    setWindowTitle("EXPORT DATA");

    auto* source = new QGroupBox("Data Source", this);
    auto* sourceLayout = new QVBoxLayout(source);
    const char* const sources[] = {"Whole datasheet", "Visible datasheet columns",
                                   "Selected datasheet cells"};
    // optSource has three slots, one for each caption in sources; the buttons are named optSource0
    // to optSource2.
    for (size_t i = 0; i < optSource.size(); ++i) {
        optSource[i] = new QRadioButton(sources[i], source);
        optSource[i]->setObjectName(QStringLiteral("optSource%1").arg(i));
        sourceLayout->addWidget(optSource[i]);
    }
    optSource[0]->setChecked(true);

    auto* destination = new QGroupBox("Data Destination", this);
    auto* destinationLayout = new QVBoxLayout(destination);
    const char* const destinations[] = {"Clipboard (tab delimited)",
                                        "File (comma  delimited, .csv)"};
    for (size_t i = 0; i < optDestination.size(); ++i) {
        optDestination[i] = new QRadioButton(destinations[i], destination);
        optDestination[i]->setObjectName(QStringLiteral("optDestination%1").arg(i));
        destinationLayout->addWidget(optDestination[i]);
    }
    optDestination[0]->setChecked(true);

    chkIncHeaders = new QCheckBox("Include column names", this);
    chkIncHeaders->setObjectName("chkIncHeaders");
    chkIncHeaders->setChecked(GridCmd.IncludeHeaders);

    cmdGo = new QPushButton("&Go", this);
    cmdGo->setObjectName("cmdGo");
    cmdGo->setDefault(true);
    cmdDone = new QPushButton("Done", this);
    cmdDone->setObjectName("cmdDone");
    connect(cmdGo, &QPushButton::clicked, this, &frmExport::cmdGo_Click);
    connect(cmdDone, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdGo);
    buttons->addWidget(cmdDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(source);
    layout->addWidget(destination);
    layout->addWidget(chkIncHeaders);
    layout->addLayout(buttons);
}

// Returns the index of the checked source. The first button starts checked, and radio buttons in
// one group box exclude each other, so the fallback of 0 is only a guard.
int frmExport::SourceIndex() const {
    for (size_t i = 0; i < optSource.size(); ++i)
        if (optSource[i]->isChecked())
            return int(i);
    return 0;
}

void frmExport::cmdGo_Click() {
    const int source = SourceIndex();
    // Index 1 is the file: it gets a comma as separator, and the clipboard gets a tab. The source
    // index is cast straight to ExportSource, so the button order is the enum's order.
    const bool toFile = optDestination[1]->isChecked();
    ExportGrid(ExportSource(source), toFile ? QStringLiteral(",") : QStringLiteral("\t"),
               chkIncHeaders->isChecked(), false, true, selection_);
}
