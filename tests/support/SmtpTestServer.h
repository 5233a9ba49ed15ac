#pragma once
// A real SMTP server on 127.0.0.1 for the mail client's tests: the Python
// script beside this file. It records every accepted message and every byte
// that reached it unencrypted.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/ScriptServerProcess.h"

struct SmtpServerOptions {
    QString certFile;  // with keyFile: offer STARTTLS, or TLS from the start
    QString keyFile;
    bool implicitTls = false;
    // Offer AUTH and accept only these; the server then refuses mail
    // from a client that has not logged in.
    bool auth = false;
    QString user;
    QString password;
    bool silent = false;  // never answer
};

struct ReceivedMail {
    QString from;
    QStringList to;
    bool encrypted = false;
    bool loggedIn = false;
    QByteArray data;  // the message as sent after DATA, dot-unstuffed
};

class SmtpTestServer {
public:
    explicit SmtpTestServer(const SmtpServerOptions& options = SmtpServerOptions());

    bool Running() const { return port_ > 0; }
    int Port() const { return port_; }
    QList<ReceivedMail> Messages() const;
    // Everything the client sent before the connection was encrypted.
    QByteArray ClearWire() const;

private:
    QTemporaryDir folder_;
    ScriptServerProcess process_;
    int port_ = 0;
};

// The decoded body of the MIME part whose headers contain `headerText`
// (base64 and quoted-printable undone); empty when there is none.
QByteArray MimePartBody(const QByteArray& message, const QByteArray& headerText);
