// The libcurl SMTP client against a real SMTP server on 127.0.0.1: what
// arrives, when it is encrypted, and that a login never travels in the clear.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "platform/CurlMailer.h"
#include "support/HttpTestServer.h"
#include "support/QtPrinters.h"
#include "support/SmtpTestServer.h"

namespace {

const QString kUser = QStringLiteral("fiberlab");
const QString kPassword = QStringLiteral("Wh1sper-Quartz-77");

// Every form in which the password could travel or be written.
QList<QByteArray> PasswordForms() {
    const QByteArray user = kUser.toUtf8();
    const QByteArray password = kPassword.toUtf8();
    return {password, password.toBase64(), ('\0' + user + '\0' + password).toBase64(),
            (user + '\0' + user + '\0' + password).toBase64()};
}

void ExpectNoPassword(const QByteArray& text, const char* where) {
    for (const QByteArray& form : PasswordForms())
        EXPECT_FALSE(text.contains(form)) << where << " holds the password as " << form.constData();
}

class CurlMailerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        certificates = new QTemporaryDir;
        haveCertificate =
            MakeSelfSignedCertificate(certificates->path(), "127.0.0.1", certFile, keyFile);
    }
    static void TearDownTestSuite() { delete certificates; }

    void SetUp() override {
        ASSERT_TRUE(haveCertificate) << "openssl could not make a certificate";
    }

    MailMessage Message(const SmtpTestServer& server) const {
        MailMessage message;
        message.server = "127.0.0.1";
        message.port = server.Port();
        message.fromHeader = "\"BIVANE Direct\" <rig@lab.example>";
        message.fromAddress = "rig@lab.example";
        message.to = {"ann@lab.example", "bo@lab.example"};
        message.subject = "BIVANE Direct: Automatic Mode Finished";
        message.body = "BIVANE Direct reports that Automatic Mode has completed successfully";
        message.timeoutMs = 10000;
        return message;
    }
    SmtpServerOptions StartTls() const {
        SmtpServerOptions options;
        options.certFile = certFile;
        options.keyFile = keyFile;
        return options;
    }
    SmtpServerOptions WithLogin(SmtpServerOptions options) const {
        options.auth = true;
        options.user = kUser;
        options.password = kPassword;
        return options;
    }

    static inline QTemporaryDir* certificates = nullptr;
    static inline bool haveCertificate = false;
    static inline QString certFile;
    static inline QString keyFile;
    QTemporaryDir files;
};

TEST_F(CurlMailerTest, DeliversSubjectBodyAndTheAttachmentByteForByteOverStartTls) {
    SmtpTestServer server(StartTls());
    ASSERT_TRUE(server.Running());
    QByteArray fileBytes = "Fiber,Stress\r\n1,4.5\n2,\xb5\r";
    for (int byte = 0; byte < 256; ++byte) fileBytes += char(byte);
    const QString attachment = files.filePath("RESULTS.CSV");
    QFile file(attachment);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fileBytes);
    file.close();

    MailMessage message = Message(server);
    message.subject = QString::fromUtf8("BIVANE Direct: 5 µm groove");
    message.body = "First line\nSecond line";
    message.attachmentPath = attachment;
    const MailResult result = CurlMailer(certFile).Send(message);

    ASSERT_EQ(result.error, QString());
    const QList<ReceivedMail> mails = server.Messages();
    ASSERT_EQ(mails.size(), 1);
    const ReceivedMail& mail = mails.first();
    EXPECT_TRUE(mail.encrypted) << "the offered STARTTLS was not taken";
    EXPECT_EQ(mail.from, QString("rig@lab.example"));
    EXPECT_EQ(mail.to, QStringList({"ann@lab.example", "bo@lab.example"}));
    EXPECT_TRUE(mail.data.contains("\r\nFrom: \"BIVANE Direct\" <rig@lab.example>\r\n"));
    EXPECT_TRUE(mail.data.contains("\r\nTo: ann@lab.example, bo@lab.example\r\n"));
    const QByteArray subject = "Subject: =?UTF-8?B?" + message.subject.toUtf8().toBase64() + "?=";
    EXPECT_TRUE(mail.data.contains(subject)) << mail.data.constData();
    EXPECT_EQ(MimePartBody(mail.data, "text/plain"), QByteArray("First line\r\nSecond line"));
    EXPECT_EQ(MimePartBody(mail.data, "application/octet-stream"), fileBytes);
    EXPECT_TRUE(mail.data.contains("filename=\"RESULTS.CSV\""));
    EXPECT_TRUE(result.log.contains("> STARTTLS")) << qPrintable(result.log);
    EXPECT_TRUE(result.log.contains("250")) << qPrintable(result.log);
}

TEST_F(CurlMailerTest, WithoutLoginOrTlsAServerWithoutStartTlsGetsThePlainMessage) {
    SmtpTestServer server;
    ASSERT_TRUE(server.Running());
    const MailResult result = CurlMailer().Send(Message(server));
    EXPECT_EQ(result.error, QString());
    ASSERT_EQ(server.Messages().size(), 1);
    EXPECT_FALSE(server.Messages().first().encrypted);
}

TEST_F(CurlMailerTest, ALoginIsNeverSentOverAPlainConnection) {
    SmtpTestServer server(WithLogin(SmtpServerOptions()));
    ASSERT_TRUE(server.Running());
    MailMessage message = Message(server);
    message.username = kUser;
    message.password = kPassword;
    const MailResult result = CurlMailer().Send(message);

    EXPECT_TRUE(result.error.contains("user name and password were not sent"))
        << qPrintable(result.error);
    EXPECT_TRUE(server.Messages().isEmpty());
    EXPECT_FALSE(server.ClearWire().toUpper().contains("AUTH")) << server.ClearWire().constData();
    ExpectNoPassword(server.ClearWire(), "the wire");
    ExpectNoPassword(result.log.toUtf8(), "the log");
    ExpectNoPassword(result.error.toUtf8(), "the error");
}

TEST_F(CurlMailerTest, ALoginOverStartTlsWorksAndTheLogHidesTheWholeLoginExchange) {
    SmtpTestServer server(WithLogin(StartTls()));
    ASSERT_TRUE(server.Running());
    MailMessage message = Message(server);
    message.username = kUser;
    message.password = kPassword;
    const MailResult result = CurlMailer(certFile).Send(message);

    ASSERT_EQ(result.error, QString());
    ASSERT_EQ(server.Messages().size(), 1);
    EXPECT_TRUE(server.Messages().first().loggedIn);
    EXPECT_TRUE(result.log.contains("> AUTH (login hidden)")) << qPrintable(result.log);
    EXPECT_FALSE(result.log.contains(kUser.toUtf8().toBase64())) << qPrintable(result.log);
    ExpectNoPassword(result.log.toUtf8(), "the log");
    ExpectNoPassword(server.ClearWire(), "the wire");

    message.password = "wrong-" + kPassword;
    const MailResult refused = CurlMailer(certFile).Send(message);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_EQ(server.Messages().size(), 1);
    EXPECT_FALSE(refused.error.contains(message.password));
}

TEST_F(CurlMailerTest, AnUntrustedCertificateIsRefusedWhetherOrNotTlsWasAskedFor) {
    SmtpTestServer server(StartTls());
    ASSERT_TRUE(server.Running());
    for (const bool useTls : {true, false}) {
        MailMessage message = Message(server);
        message.useTls = useTls;
        const MailResult result = CurlMailer().Send(message);
        EXPECT_TRUE(result.error.contains("certificate", Qt::CaseInsensitive))
            << useTls << ": " << qPrintable(result.error);
    }
    EXPECT_TRUE(server.Messages().isEmpty());
}

TEST_F(CurlMailerTest, AskingForTlsFromAServerWithoutItFailsClearly) {
    SmtpTestServer server;
    ASSERT_TRUE(server.Running());
    MailMessage message = Message(server);
    message.useTls = true;
    const MailResult result = CurlMailer().Send(message);
    EXPECT_EQ(result.error, QString("The SMTP server does not offer a secure TLS connection."));
    EXPECT_TRUE(server.Messages().isEmpty());
}

TEST_F(CurlMailerTest, ASilentServerTimesOutWhileTheCallerKeepsRunning) {
    SmtpServerOptions options;
    options.silent = true;
    SmtpTestServer server(options);
    ASSERT_TRUE(server.Running());
    MailMessage message = Message(server);
    message.timeoutMs = 500;
    int waits = 0;
    message.whileWaiting = [&waits] { ++waits; };
    QElapsedTimer timer;
    timer.start();
    const MailResult result = CurlMailer().Send(message);
    EXPECT_TRUE(result.error.contains("timed out", Qt::CaseInsensitive))
        << qPrintable(result.error);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_GT(waits, 0);
}

TEST_F(CurlMailerTest, TextThatWouldChangeTheCommandsOrHeadersIsRefusedOrFlattened) {
    SmtpTestServer server;
    ASSERT_TRUE(server.Running());
    struct Case {
        const char* what;
        std::function<void(MailMessage&)> spoil;
        const char* error;
    };
    const std::vector<Case> refused = {
        {"server", [](MailMessage& m) { m.server = "127.0.0.1/x?y"; }, "not a valid host name"},
        {"recipient",
         [](MailMessage& m) { m.to = {"ann@lab.example>\r\nRCPT TO:<eve@evil.example"}; },
         "not a valid address"},
        {"sender", [](MailMessage& m) { m.fromAddress = "rig@lab.example\r\nRSET"; },
         "not a valid address"},
        {"attachment", [this](MailMessage& m) { m.attachmentPath = files.filePath("none.csv"); },
         "could not be read"},
    };
    for (const Case& c : refused) {
        MailMessage message = Message(server);
        c.spoil(message);
        EXPECT_TRUE(CurlMailer().Send(message).error.contains(c.error)) << c.what;
    }
    EXPECT_TRUE(server.Messages().isEmpty());

    MailMessage message = Message(server);
    message.subject = "Loop 1\r\nBcc: eve@evil.example";
    ASSERT_EQ(CurlMailer().Send(message).error, QString());
    ASSERT_EQ(server.Messages().size(), 1);
    EXPECT_FALSE(server.Messages().first().data.contains("\r\nBcc:"));
    EXPECT_TRUE(server.Messages().first().data.contains("Subject: Loop 1  Bcc: eve@evil.example"));
}

}  // namespace
