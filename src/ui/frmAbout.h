#pragma once
// The About window: the program's name, description, notice, icon and
// version, and what the system knows of its printer ports.

#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    void cmdSysInfo_Click();

    QLabel* lblAppName;
    QLabel* lblDescription;
    QLabel* lblDisclaimer;
    QLabel* lblVersion;
    QLabel* picIcon;
    QPushButton* cmdOK;
    QPushButton* cmdSysInfo;
};

// "Version 1.05 build n".
QString AboutVersionText();
