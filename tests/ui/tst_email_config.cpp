// The e-mail settings window as the user meets it: filled from the settings,
// stored on Exit with the recipients tidied, the port checked as it is left,
// and "Send test message" against a real SMTP server on 127.0.0.1.

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "auto/Email.h"
#include "seams/Mailer.h"
#include "seams/Services.h"
#include "params/Parameters.h"
#include "platform/CurlMailer.h"
#include "support/QtTestServices.h"
#include "support/SmtpTestServer.h"
#include "support/UiTest.h"
#include "ui/frmEmailConfig.h"

// Exercises the e-mail settings window through Qt Test slots: each case builds a frmEmailConfig,
// fills or edits its controls, then checks the Param fields, the dialog result and the message
// boxes it raised. init starts the test services for every case and keeps their scripted dialogs,
// so a case announces the message box it expects before the action that raises it. Sending goes
// through Svc().mailer, which a case points at a curl mailer talking to a local SMTP server or at
// a mailer defined in the case, and cleanup clears it before Finish reports leftover problems.
class EmailConfigTest : public QObject {
    Q_OBJECT

private:
    QtTestServices services;
    ScriptedDialogs* dialogs = nullptr;

    // Returns whether the window became active, so that the focus moves made by TypeAndLeave reach
    // its boxes; the port case asserts this first.
    static bool Show(QWidget& window) {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Focus enters the box before the text changes and then leaves with a Tab reason, so the
    // window's leave handling sees the new text; processEvents lets pending events run before the
    // caller checks the result.
    static void TypeAndLeave(QLineEdit* box, const QString& text, QWidget* next) {
        box->setFocus(Qt::MouseFocusReason);
        box->setText(text);
        next->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init() {
        services.Start(ProgramKind::BivaneDirect);
        dialogs = services.dialogs.get();
    }
    void cleanup() {
        // The mailers set by the cases are locals that die with the case, so the seam is emptied
        // before the services finish.
        Svc().mailer = nullptr;
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void fillsEveryControlAndStoresThemOnExit() {
        Param.EmailSMTPServer = "mail.lab.example";
        Param.EmailSMTPPort = 587;
        Param.EmailUsername = "fiberlab";
        Param.EmailPassword = "Quartz-9";
        Param.EmailUseTLS = true;
        Param.EmailFrom = "rig@lab.example";
        // Recipients are stored with CRLF between addresses, while the box shows them with plain
        // LF.
        Param.EmailTo = "ann@lab.example\r\nbo@lab.example";
        frmEmailConfig window;
        QCOMPARE(window.windowTitle(), QString("EMAIL CONFIGURATION"));
        QCOMPARE(window.txtServer->text(), QString("mail.lab.example"));
        QCOMPARE(window.txtPort->text(), QString("587"));
        QCOMPARE(window.txtUsername->text(), QString("fiberlab"));
        QCOMPARE(window.txtPassword->text(), QString("Quartz-9"));
        QCOMPARE(window.txtPassword->echoMode(), QLineEdit::Password);
        QVERIFY(window.chkTLS->isChecked());
        QCOMPARE(window.txtTo->toPlainText(), QString("ann@lab.example\nbo@lab.example"));

        window.txtServer->setText("smtp.lab.example");
        window.chkTLS->setChecked(false);
        window.txtFrom->setText("\"Rig\" <rig@lab.example>");
        window.txtTo->setPlainText("ann@lab.example  \nbo@lab.example ");
        QTest::mouseClick(window.cmdExit, Qt::LeftButton);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(Param.EmailSMTPServer, QString("smtp.lab.example"));
        QVERIFY(!Param.EmailUseTLS);
        QCOMPARE(Param.EmailFrom, QString("\"Rig\" <rig@lab.example>"));
        QCOMPARE(Param.EmailTo, QString("ann@lab.example\r\nbo@lab.example "));
    }

    void aPortOutOfRangeIsRefusedWhenTheBoxIsLeft() {
        frmEmailConfig window;
        QVERIFY(Show(window));
        // Announced before the leave, so the refusal box raised by 40000 is answered by the
        // script.
        dialogs->Expect("BAD VALUE");
        TypeAndLeave(window.txtPort, "40000", window.txtServer);
        // The refused value is not stored: the port stays 25 and the box is set back to show it.
        QCOMPARE(Param.EmailSMTPPort, 25);
        QCOMPARE(window.txtPort->text(), QString("25"));

        TypeAndLeave(window.txtPort, "2525", window.txtServer);
        // Called directly rather than clicked; 2525 passed the leave check, so Exit stores it.
        window.cmdExit_Click();
        QCOMPARE(Param.EmailSMTPPort, 2525);
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }

    void sendTestMessageStoresTheSettingsAndReportsTheResult() {
        SmtpTestServer server;
        QVERIFY(server.Running());
        CurlMailer mailer;
        Svc().mailer = &mailer;
        // The test server's port may lie beyond what the box accepts.
        Param.EmailSMTPPort = server.Port();
        // The port is set on Param before the window is built, so the box is filled from it
        // without the leave check running.
        frmEmailConfig window;
        window.txtServer->setText("127.0.0.1");
        window.txtFrom->setText("rig@lab.example");
        window.txtTo->setPlainText("ann@lab.example");
        dialogs->Expect("EMAIL MESSAGE SENT SUCCESSFULLY");
        window.cmdTest_Click();
        QCOMPARE(server.Messages().size(), 1);
        // Checks that a test send first stores the settings shown in the window.
        QCOMPARE(Param.EmailTo, QString("ann@lab.example"));

        window.txtFrom->setText("nobody");
        dialogs->Expect("FAILED TO SEND EMAIL MESSAGE");
        window.cmdTest_Click();
        // A malformed sender fails before anything reaches the server, the reason ends the failure
        // box, it is kept in EmailState, and the server still holds one message.
        QVERIFY(
            dialogs->Last().text.endsWith("The \"from\" email address is missing or badly formed"));
        QCOMPARE(EmailState.keptText,
                 QString("The \"from\" email address is missing or badly formed"));
        QCOMPARE(server.Messages().size(), 1);
    }

    // The send lets window events through while it waits; a click that
    // comes then starts nothing.
    void aSecondTestSendCannotStartWhileOneWaits() {
        // Records whether the test button is enabled during a send, and from inside the first send
        // clicks it again.
        struct ClickingMailer : Mailer {
            frmEmailConfig* window = nullptr;
            int sends = 0;
            bool buttonEnabled = true;
            MailResult Send(const MailMessage&) override {
                ++sends;
                buttonEnabled = window->cmdTest->isEnabled();
                if (sends == 1)
                    window->cmdTest_Click();  // a click arrives as the first send waits
                return {};
            }
        } mailer;
        Svc().mailer = &mailer;
        frmEmailConfig window;
        mailer.window = &window;
        window.txtServer->setText("127.0.0.1");
        window.txtFrom->setText("rig@lab.example");
        window.txtTo->setPlainText("ann@lab.example");
        dialogs->Expect("EMAIL MESSAGE SENT SUCCESSFULLY");
        window.cmdTest_Click();
        // One send proves the nested click started nothing; the button was disabled while waiting
        // and is enabled again afterwards.
        QCOMPARE(mailer.sends, 1);
        QVERIFY(!mailer.buttonEnabled);
        QVERIFY(window.cmdTest->isEnabled());

        dialogs->Expect("EMAIL MESSAGE SENT SUCCESSFULLY");
        window.cmdTest_Click();  // once it is over, the next one goes
        QCOMPARE(mailer.sends, 2);
    }
};

KORVANE_UI_TEST(EmailConfigTest)
#include "tst_email_config.moc"
