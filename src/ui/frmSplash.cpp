/*
 * Builds a frameless splash dialog from the program globals. It shows the icon, the program type
 * in large bold type and again with "for Windows", the version string, and a word-wrapped notice,
 * all on a grid.
 */
#include "ui/frmSplash.h"

#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>

#include "program/ProgramGlobals.h"

frmSplash::frmSplash(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("frmSplash");
    setStyleSheet("frmSplash { border: 2px solid #1f4e79; background: white; }");
    imgLogo = new QLabel(this);
    imgLogo->setPixmap(QIcon(Prog.IconFile).pixmap(64, 64));
    lblProductName = new QLabel(Prog.ProgramType, this);
    QFont big = lblProductName->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lblProductName->setFont(big);
    lblProductName2 = new QLabel(Prog.ProgramType + " for Windows", this);
    lblVersion = new QLabel("Version " + Prog.VersionString, this);
    lblNotice = new QLabel(Prog.SplashNotice, this);
    lblNotice->setWordWrap(true);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    // The logo spans the first three rows beside the name and version lines; the notice spans both
    // columns underneath.
    layout->addWidget(imgLogo, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(lblProductName, 0, 1);
    layout->addWidget(lblProductName2, 1, 1);
    layout->addWidget(lblVersion, 2, 1);
    layout->addWidget(lblNotice, 3, 0, 1, 2);
}

void frmSplash::keyPressEvent(QKeyEvent* event) {
    // Accepting every key without passing it on to QDialog keeps Escape from closing the splash.
    event->accept();
}
