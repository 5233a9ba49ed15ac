#pragma once
// The splash window shown while the program starts.

#include <QDialog>

class QLabel;

class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    QLabel* lblVersion;
    QLabel* lblProductName;
    QLabel* lblProductName2;
    QLabel* lblNotice;
    QLabel* imgLogo;

protected:
    void keyPressEvent(QKeyEvent* event) override;  // key presses do nothing
};
