#pragma once
// The seam for sending one e-mail message over SMTP. The real one is
// libcurl; tests run it against an SMTP server of their own on 127.0.0.1.

#include <QString>
#include <QStringList>
#include <functional>

struct MailMessage {
    QString server;
    int port = 25;
    // Both empty when the server needs no login. A login is only ever made
    // over an encrypted connection.
    QString username;
    QString password;
    // Insist on an encrypted connection (implicit TLS on port 465, STARTTLS
    // elsewhere). Without it the connection still upgrades when the server
    // offers STARTTLS.
    bool useTls = false;
    QString fromHeader;   // the "From:" header as shown, display name included
    QString fromAddress;  // the envelope sender: a bare address
    QStringList to;       // bare addresses, one recipient each
    QString subject;
    QString body;
    QString attachmentPath;  // empty for none; sent byte for byte as on disk
    // The whole exchange, connection included, must finish within this.
    int timeoutMs = 60000;
    // Called again and again while the exchange waits, so that the windows
    // keep repainting.
    std::function<void()> whileWaiting;
};

struct MailResult {
    // Empty when the server accepted the message; otherwise why not.
    QString error;
    // The SMTP exchange, one line per command or reply, with the login
    // exchange hidden. Never holds the password.
    QString log;
};

class Mailer {
public:
    virtual ~Mailer() = default;
    virtual MailResult Send(const MailMessage& message) = 0;
};
