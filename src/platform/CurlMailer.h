#pragma once
// SMTP through libcurl. Certificates and host names are always verified when
// the connection is encrypted; a plain connection upgrades with STARTTLS
// whenever the server offers it, and a login is never sent over a plain one.
// The exchange runs on the calling thread through curl's multi interface so
// that the caller's `whileWaiting` keeps the windows repainting.

#include "seams/Mailer.h"

class CurlMailer : public Mailer {
public:
    // `caBundle`: a file of trusted certificates to use instead of the
    // system's; empty for the system's store.
    explicit CurlMailer(QString caBundle = QString());
    MailResult Send(const MailMessage& message) override;

private:
    QString caBundle_;
};

// Builds the "Subject:" value: plain ASCII as it is, anything else as an
// encoded word so that no mail program shows it garbled.
QByteArray EncodedHeaderText(const QString& text);
