/*
 * Builds the About dialog from the program globals (type, description, notice, icon file and
 * version) in a grid with the icon on the left. A second button reports printer ports when a
 * printer-port service is available.
 */
#include "ui/frmAbout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "BuildNumber.h"
#include "program/ProgramGlobals.h"
#include "seams/PrinterPortInfo.h"
#include "seams/Services.h"

QString AboutVersionText() {
    // Joins the program's version string with the build number compiled into the program.
    return "Version " + Prog.VersionString + " build " + QStringLiteral(KORVANE_BUILD_NUMBER);
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle("About " + Prog.ProgramType);
    picIcon = new QLabel(this);
    picIcon->setObjectName("picIcon");
    // The icon file is scaled to 48 by 48 pixels.
    picIcon->setPixmap(QIcon(Prog.IconFile).pixmap(48, 48));
    lblAppName = new QLabel(Prog.ProgramType, this);
    lblAppName->setObjectName("lblAppName");
    QFont big = lblAppName->font();
    // Integer arithmetic makes the name half as large again, rounded down: 9 points gives 13.
    big.setPointSize(big.pointSize() * 3 / 2);
    big.setBold(true);
    lblAppName->setFont(big);
    lblVersion = new QLabel(AboutVersionText(), this);
    lblVersion->setObjectName("lblVersion");
    lblDescription = new QLabel(Prog.ProgramDescription, this);
    lblDescription->setObjectName("lblDescription");
    lblDescription->setWordWrap(true);
    lblDisclaimer = new QLabel(Prog.SplashNotice, this);
    lblDisclaimer->setObjectName("lblDisclaimer");
    lblDisclaimer->setWordWrap(true);
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton("&System Info...", this);
    cmdSysInfo->setObjectName("cmdSysInfo");
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    auto* layout = new QGridLayout(this);
    // The icon spans the three text rows beside it; the notice and the buttons then run across
    // both columns.
    layout->addWidget(picIcon, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(lblAppName, 0, 1);
    layout->addWidget(lblVersion, 1, 1);
    layout->addWidget(lblDescription, 2, 1);
    layout->addWidget(lblDisclaimer, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    layout->addLayout(buttons, 4, 0, 1, 2);
    setMinimumWidth(460);
}

void frmAbout::cmdSysInfo_Click() {
    // Either a missing printer-port service or an empty report ends in the same message box; only
    // a non-empty report is shown in the long-text dialog.
    const PrinterPortInfo* ports = Svc().printerPorts;
    const QString report = ports ? ports->Describe() : QString();
    if (report.isEmpty()) {
        MsgBox("System Information Is Unavailable At This Time", Mb::OkOnly);
        return;
    }
    Svc().dialogs->ShowLongString("PRINTER PORTS", report, 0);
}
