/*
 * Builds a modal dialog that loads the e-mail settings from Param into line edits, a TLS check box
 * and a multi-line recipient box, and writes them back on Exit or before a test send. Fill runs
 * once, at the end of construction; StoreSettings is the only way back to Param, and it writes
 * nothing while the port check refuses the typed port. The port box is tied to a LeaveValidation
 * that runs profValidate under the "EmailSMTPPort" name, and StoreSettings never copies the port
 * itself.
 */
#include "ui/frmEmailConfig.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "auto/Email.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "ui/LeaveValidation.h"

namespace {

// Gives the box an object name, so it can be found by name, and a tool tip; the parent owns it and
// deletes it with itself.
QLineEdit* LineEdit(QWidget* parent, const char* name, const QString& toolTip) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setToolTip(toolTip);
    return box;
}

}  // namespace

frmEmailConfig::frmEmailConfig(QWidget* parent) : QDialog(parent) {
    setObjectName("frmEmailConfig");
    setWindowTitle("EMAIL CONFIGURATION");
    setModal(true);
    auto* grid = new QGridLayout(this);
    txtServer = LineEdit(this, "txtServer", "Name of you SMTP server");
    grid->addWidget(new QLabel("SMTP server", this), 0, 0);
    grid->addWidget(txtServer, 0, 1);
    txtPort = LineEdit(this, "txtPort", QString());
    // The check hands profValidate the box's text by reference, so the validation may rewrite that
    // text in place.
    portCheck = new LeaveValidation(
        txtPort, [](QString& text) { return profValidate("EmailSMTPPort", text); });
    grid->addWidget(new QLabel("SMTP port (default 25)", this), 1, 0);
    grid->addWidget(txtPort, 1, 1);

    Frame1 = new QGroupBox("Authentication (if required by server)", this);
    Frame1->setObjectName("Frame1");
    auto* frame = new QGridLayout(Frame1);
    txtUsername = LineEdit(Frame1, "txtUsername", "Your username on your SMTP server");
    txtPassword = LineEdit(Frame1, "txtPassword",
                           "Your password on your SMTP server (it is encrypted when saved)");
    txtPassword->setEchoMode(QLineEdit::Password);
    frame->addWidget(new QLabel("Username", Frame1), 0, 0);
    frame->addWidget(txtUsername, 0, 1);
    frame->addWidget(new QLabel("Password", Frame1), 1, 0);
    frame->addWidget(txtPassword, 1, 1);
    grid->addWidget(Frame1, 2, 0, 1, 2);

    chkTLS = new QCheckBox("Use a secure TLS connection (transport layer security)", this);
    chkTLS->setObjectName("chkTLS");
    chkTLS->setToolTip("Check if SMTP server requires a secure TLS connection");
    grid->addWidget(chkTLS, 3, 0, 1, 2);
    txtFrom = LineEdit(this, "txtFrom", "Specify the from address for your SMTP server");
    grid->addWidget(new QLabel("From:", this), 4, 0);
    grid->addWidget(txtFrom, 4, 1);
    txtTo = new QPlainTextEdit(this);
    txtTo->setObjectName("txtTo");
    txtTo->setToolTip("List of destination email addresses");
    txtTo->setTabChangesFocus(true);
    grid->addWidget(new QLabel("To:  (put each address on a new line)", this), 5, 0, 1, 2);
    grid->addWidget(txtTo, 6, 0, 1, 2);

    cmdTest = new QPushButton("Send test message", this);
    cmdTest->setObjectName("cmdTest");
    cmdTest->setToolTip("Send a test message to check the email configuration");
    connect(cmdTest, &QPushButton::clicked, this, &frmEmailConfig::cmdTest_Click);
    cmdExit = new QPushButton("&Exit", this);
    cmdExit->setObjectName("cmdExit");
    cmdExit->setToolTip("Exit this window");
    connect(cmdExit, &QPushButton::clicked, this, &frmEmailConfig::cmdExit_Click);
    grid->addWidget(cmdTest, 7, 0);
    grid->addWidget(cmdExit, 7, 1, Qt::AlignRight);
    setMinimumWidth(460);
    // Fill runs last because it writes into every control, and each one must exist by then.
    Fill();
}

void frmEmailConfig::Fill() {
    txtServer->setText(Param.EmailSMTPServer);
    txtPort->setText(QString::number(Param.EmailSMTPPort));
    txtUsername->setText(Param.EmailUsername);
    txtPassword->setText(Param.EmailPassword);
    chkTLS->setChecked(Param.EmailUseTLS);
    txtFrom->setText(Param.EmailFrom);
    // The stored list ends its lines in CR LF; the box works in line feeds.
    QString to = Param.EmailTo;
    // replace works on the local copy `to`, so Param.EmailTo keeps its CR LF endings; only the box
    // gets line feeds.
    txtTo->setPlainText(to.replace("\r\n", "\n"));
}

bool frmEmailConfig::StoreSettings() {
    // A click has already checked the port on the way out of its box; a key
    // press has not.
    if (txtPort->hasFocus() ? !portCheck->Validate() : portCheck->Refused())
        return false;
    // Nothing is assigned until the port passes, so a refused port leaves every setting as it was
    // before the click.
    Param.EmailSMTPServer = txtServer->text();
    Param.EmailUsername = txtUsername->text();
    Param.EmailPassword = txtPassword->text();
    Param.EmailUseTLS = chkTLS->isChecked();
    Param.EmailFrom = txtFrom->text();
    Param.EmailTo = StoredEmailTo(txtTo->toPlainText());
    return true;
}

void frmEmailConfig::cmdTest_Click() {
    // Sending lets the window's events through while it waits: a second
    // click must not start another send inside the first.
    if (testSending_ || !StoreSettings())
        return;
    testSending_ = true;
    cmdTest->setEnabled(false);
    // The settings are stored before the send, so the test uses exactly what is on screen, and
    // they stay stored even if the window is left afterwards.
    SendTestEmailMessage();
    cmdTest->setEnabled(true);
    testSending_ = false;
}

void frmEmailConfig::cmdExit_Click() {
    // A refused port keeps the window open; only a successful store closes it.
    if (StoreSettings())
        accept();
}
