#pragma once
// The SMTP settings for automatic mode's e-mail, and a test message that
// shows at once whether they work.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class LeaveValidation;

class frmEmailConfig : public QDialog {
    Q_OBJECT
public:
    explicit frmEmailConfig(QWidget* parent = nullptr);

    void cmdTest_Click();
    void cmdExit_Click();

    QLineEdit* txtServer = nullptr;
    QLineEdit* txtPort = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* txtUsername = nullptr;
    QLineEdit* txtPassword = nullptr;
    QCheckBox* chkTLS = nullptr;
    QLineEdit* txtFrom = nullptr;
    QPlainTextEdit* txtTo = nullptr;
    QPushButton* cmdTest = nullptr;
    QPushButton* cmdExit = nullptr;
    LeaveValidation* portCheck = nullptr;

private:
    void Fill();
    // Reads every control into its setting; false when the port typed is
    // refused (its box then has the focus and the stored value again).
    bool StoreSettings();

    bool testSending_ = false;  // a test message is on its way
};
