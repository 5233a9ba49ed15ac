// E-mail notification through the real SMTP client and a real SMTP server on
// 127.0.0.1: the settings' checks, who gets what, and the test message as the
// person sees it.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "auto/AutoModeState.h"
#include "auto/Email.h"
#include "seams/Services.h"
#include "params/Parameters.h"
#include "platform/CurlMailer.h"
#include "support/ProgramFixture.h"
#include "support/SmtpTestServer.h"

namespace {

// Used by the login test to show the password never reaches the shown error text, the kept
// transcript or the bytes the server received.
const QString kPassword = QStringLiteral("Tensile-Secret-42");

// The real client, counting how often it is asked to connect.
class CountingMailer : public Mailer {
public:
    // Forwards each message to a real CurlMailer built with the given CA bundle. `sends` counts
    // calls even when the real send fails, so a zero count proves no connection was tried.
    explicit CountingMailer(QString caBundle = QString()) : real(std::move(caBundle)) {}
    MailResult Send(const MailMessage& message) override {
        ++sends;
        return real.Send(message);
    }
    CurlMailer real;
    int sends = 0;
};

class EmailTest : public ProgramFixture {
protected:
    // Every send in these tests goes through `mailer` to the local server. Only the port differs
    // from the server's real address, so a test that changes the port can still reach it.
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_TRUE(server.Running());
        Svc().mailer = &mailer;
        Param.EmailSMTPServer = "127.0.0.1";
        Param.EmailSMTPPort = server.Port();
        Param.EmailFrom = "rig@lab.example";
        Param.EmailTo = "ann@lab.example";
    }
    // Reports a count other than one as a failure, but returns an empty ReceivedMail when none
    // arrived, so the caller's checks fail instead of `first()` being called on an empty list.
    ReceivedMail OnlyMail() const {
        const QList<ReceivedMail> mails = server.Messages();
        EXPECT_EQ(mails.size(), 1);
        return mails.isEmpty() ? ReceivedMail() : mails.first();
    }
    SmtpTestServer server;
    CountingMailer mailer;
};

TEST_F(EmailTest, BadSettingsFailInOrderBeforeAnyConnection) {
    struct Case {
        QString server, from, to, error;
    };
    const QString toError = "The \"to\" email address, \"%1\", is missing or badly formed";
    // The server is checked before "from", and "from" before "to". The first case has both a bad
    // server name and a bad sender, but only the server error is reported. A "to" of blank lines
    // counts as missing.
    const std::vector<Case> cases = {
        {"localhost", "bad", "", "The SMTP mail server name is missing or badly formed"},
        {"mail.lab", "rig.lab@example", "",
         "The \"from\" email address is missing or badly formed"},
        {"mail.lab", "rig@lab.example", "", "The \"to\" email address is missing or badly formed"},
        {"mail.lab", "rig@lab.example", "\r\n  \r\n",
         "The \"to\" email address is missing or badly formed"},
        {"mail.lab", "rig@lab.example", "ann@lab.example\r\nbo.lab@example",
         toError.arg("bo.lab@example")},
    };
    for (const Case& c : cases) {
        Param.EmailSMTPServer = c.server;
        Param.EmailFrom = c.from;
        Param.EmailTo = c.to;
        // Starting from "stale" shows that each failing call overwrites the error text rather than
        // leaving it as it was.
        QString error = "stale";
        EXPECT_FALSE(SendEmailMessage("s", "b", QString(), error));
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(mailer.sends, 0);
}

TEST_F(EmailTest, EveryAddressGetsTheMessageFromTheProgramOrTheNamedSender) {
    // StoredEmailTo turns the space and bare LF into a CRLF-separated list. The single message
    // below is then delivered to both addresses.
    Param.EmailTo = StoredEmailTo("ann@lab.example \nbo@lab.example");
    QString error;
    ASSERT_TRUE(SendEmailMessage("Subject one", "Body one", QString(), error)) << qPrintable(error);
    // The envelope sender is the address inside the angle brackets, and the header keeps the given
    // name. A bare address gets "BIVANE Direct" as its display name.
    Param.EmailFrom = "\"Rig 2\" <rig2@lab.example>";
    ASSERT_TRUE(SendEmailMessage("Subject two", "Body two", QString(), error)) << qPrintable(error);

    const QList<ReceivedMail> mails = server.Messages();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].to, QStringList({"ann@lab.example", "bo@lab.example"}));
    EXPECT_EQ(mails[0].from, QString("rig@lab.example"));
    EXPECT_TRUE(mails[0].data.contains("\r\nFrom: \"BIVANE Direct\" <rig@lab.example>\r\n"));
    EXPECT_EQ(mails[1].from, QString("rig2@lab.example"));
    EXPECT_TRUE(mails[1].data.contains("\r\nFrom: \"Rig 2\" <rig2@lab.example>\r\n"));
    // keptText holds the exchange with the server, so the server's 250 replies appear in it.
    EXPECT_TRUE(EmailState.keptText.contains("250")) << qPrintable(EmailState.keptText);
}

TEST_F(EmailTest, MaybeSendEmailSendsOnlyWhileAutomaticModeRunsWithEmailOn) {
    // Each pair lacks one of the two conditions, so neither call may send.
    for (const auto& [running, send] : {std::pair{false, true}, {true, false}}) {
        AutoMode.AutoModeRunning = running;
        Param.EmailSend = send;
        MaybeSendEmail("HARD LIMIT", "Hard limit detected");
    }
    EXPECT_EQ(mailer.sends, 0);

    AutoMode.AutoModeRunning = true;
    Param.EmailSend = true;
    MaybeSendEmail("HARD LIMIT", "Hard limit detected");
    const ReceivedMail mail = OnlyMail();
    EXPECT_TRUE(mail.data.contains("\r\nSubject: BIVANE Direct: HARD LIMIT\r\n"));
    EXPECT_EQ(MimePartBody(mail.data, "text/plain"),
              QByteArray("BIVANE Direct reports the following problem:\r\nHard limit detected"));
}

TEST_F(EmailTest, AutomaticModeMessagesCarryTheirSubjectsAndTheDataFile) {
    QTemporaryDir folder;
    Param.DataFileName = folder.filePath("FIBERS.CSV");
    QFile data(Param.DataFileName);
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("Fiber,Gap\r\n1,0.25\r\n");
    data.close();

    // Email sending has not been switched on yet, so this finished-run mail must not reach the
    // mailer.
    SendAutoModeFinishedEmail();  // EmailSend off: nothing
    EXPECT_EQ(mailer.sends, 0);

    Param.EmailSend = true;
    // The arguments map to "Loop 1 of 3, break 2" in the subject: the loop, the loop count, then
    // the break.
    SendAutoModeStatusEmail(1, 3, 2);
    SendAutoModeStatusEmail(1, 3, 4);
    SendAutoModeProblemEmail("Loop 2, break 3: BREAK NOT DETECTED");
    SendAutoModeFinishedEmail();

    const QList<ReceivedMail> mails = server.Messages();
    ASSERT_EQ(mails.size(), 4);
    EXPECT_TRUE(mails[0].data.contains("Subject: BIVANE Direct: Loop 1 of 3, break 2\r\n"));
    EXPECT_EQ(MimePartBody(mails[0].data, "text/plain"),
              QByteArray("Status update\r\nBIVANE Direct: Loop 1 of 3, break 2"));
    EXPECT_TRUE(mails[1].data.contains("Subject: BIVANE Direct: Loop 1 of 3, break 4\r\n"));
    EXPECT_TRUE(mails[2].data.contains("Subject: BIVANE Direct: Automatic Mode Problem\r\n"));
    EXPECT_EQ(MimePartBody(mails[2].data, "text/plain"),
              QByteArray("BIVANE Direct reports that Automatic Mode encountered a problem.\r\n"
                         "Loop 2, break 3: BREAK NOT DETECTED"));
    // Only the finished mail carries the data file, attached byte for byte as
    // application/octet-stream.
    EXPECT_FALSE(mails[2].data.contains("application/octet-stream"));
    EXPECT_TRUE(mails[3].data.contains("Subject: BIVANE Direct: Automatic Mode Finished\r\n"));
    EXPECT_EQ(MimePartBody(mails[3].data, "application/octet-stream"),
              QByteArray("Fiber,Gap\r\n1,0.25\r\n"));
}

TEST_F(EmailTest, AnAutomaticMessageThatCannotBeSentIsKeptAndTheRunGoesOn) {
    Param.EmailSend = true;
    // The refused connection is kept in lastFailure instead of stopping the caller.
    Param.EmailSMTPPort = 1;  // nothing listens there: the connection is refused
    SendAutoModeProblemEmail("Loop 1 of 1, BREAK 1: breaking the fiber failed");
    EXPECT_TRUE(EmailState.lastFailure.startsWith("An error occurred while sending e-mail:"))
        << EmailState.lastFailure.toStdString();
    EXPECT_TRUE(server.Messages().isEmpty());

    // A later successful send clears the kept failure.
    Param.EmailSMTPPort = server.Port();
    SendAutoModeFinishedEmail();
    EXPECT_TRUE(EmailState.lastFailure.isEmpty());
    EXPECT_EQ(server.Messages().size(), 1);
}

TEST_F(EmailTest, TheTestMessageReportsSuccess) {
    dialogs.Expect("EMAIL MESSAGE SENT SUCCESSFULLY");
    SendTestEmailMessage();
    EXPECT_EQ(dialogs.Last().text,
              QString("An email message was sent successfully. Now check that the message was "
                      "received by the recipient(s)."));
    EXPECT_EQ(dialogs.Last().style, Mb::Information);
    const ReceivedMail mail = OnlyMail();
    EXPECT_TRUE(mail.data.contains("Subject: Test Message From BIVANE Direct\r\n"));
    EXPECT_EQ(MimePartBody(mail.data, "text/plain"),
              QByteArray("This message from BIVANE Direct is to test the email configuration."));
}

// With a username set and no encryption offered, the client refuses to log in. The server receives
// no message, and the password bytes never appear on the unencrypted connection.
TEST_F(EmailTest, ATestMessageWithALoginOverPlainSmtpFailsWithoutShowingThePassword) {
    Param.EmailUsername = "fiberlab";
    Param.EmailPassword = kPassword;
    dialogs.Expect("FAILED TO SEND EMAIL MESSAGE");
    SendTestEmailMessage();
    const QString shown = dialogs.Last().text;
    EXPECT_TRUE(
        shown.startsWith("The error message shown below was received. If you can not "
                         "determine the cause of the problem, consult your network "
                         "administrator "))
        << qPrintable(shown);
    EXPECT_TRUE(
        shown.contains("An error occurred while sending e-mail:\r\n\r\nThe SMTP server "
                       "does not offer an encrypted connection"))
        << qPrintable(shown);
    EXPECT_FALSE(shown.contains(kPassword));
    EXPECT_FALSE(EmailState.keptText.contains(kPassword));
    EXPECT_TRUE(server.Messages().isEmpty());
    EXPECT_FALSE(server.ClearWire().contains(kPassword.toUtf8()));
}

TEST(EmailText, KeptTextLosesItsFirstUsernameLine) {
    // Only the first line beginning "Username:" is removed, along with the line break that joins
    // it to its neighbour. For example, "a\r\nUsername: x" becomes "a", and a later Username line
    // stays.
    const std::vector<std::pair<QString, QString>> cases = {
        {"a\r\nUsername: x\r\nb\r\nUsername: y", "a\r\nb\r\nUsername: y"},
        {"Username: x\r\nb", "b"},
        {"a\r\nUsername: x", "a"},
        {"Username: x", ""},
        {"a\r\nb", "a\r\nb"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(KeptTextForDisplay(text), expected) << qPrintable(text);
}

TEST(EmailText, StoredRecipientsEndLinesInCrLfWithoutBlanksBeforeThem) {
    // Blanks before each line end are dropped and LF becomes CRLF. The last line has no line end
    // after it, so its trailing blank is kept. EmailToAddresses trims each line and skips empty
    // ones.
    EXPECT_EQ(StoredEmailTo("a@b.c  \nd@e.f \r\ng@h.i "), QString("a@b.c\r\nd@e.f\r\ng@h.i "));
    EXPECT_EQ(EmailToAddresses("a@b.c\r\n\r\n d@e.f \r\n"), QStringList({"a@b.c", "d@e.f"}));
}

}  // namespace
