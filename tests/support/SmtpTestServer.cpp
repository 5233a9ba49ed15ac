/*
 * Starts the Python SMTP script with arguments built from the options and reads back what it
 * leaves in a temporary folder: messages.jsonl, one JSON record per accepted mail, and wire.bin,
 * the unencrypted bytes. MimePartBody finds a MIME part by its header text and undoes base64 or
 * quoted-printable.
 */
#include "support/SmtpTestServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

SmtpTestServer::SmtpTestServer(const SmtpServerOptions& options) {
    // The script writes to these two paths in folder_, and Messages and ClearWire read the same
    // paths back.
    QStringList arguments{"--messages", folder_.filePath("messages.jsonl"), "--wire",
                          folder_.filePath("wire.bin")};
    // TLS is offered only when a certificate is given; keyFile is passed as it stands.
    if (!options.certFile.isEmpty()) {
        arguments << "--cert" << options.certFile << "--key" << options.keyFile;
        arguments << (options.implicitTls ? "--implicit" : "--starttls");
    }
    if (options.auth)
        arguments << "--auth"
                  << "--user" << options.user << "--password" << options.password;
    if (options.silent)
        arguments << "--silent";
    // Running reports the server up only when this returned port is positive.
    port_ = process_.Start("smtp_test_server.py", arguments);
}

QList<ReceivedMail> SmtpTestServer::Messages() const {
    QList<ReceivedMail> mails;
    QFile file(folder_.filePath("messages.jsonl"));
    // Before the script has written the file, the list comes back empty.
    if (!file.open(QIODevice::ReadOnly))
        return mails;
    // Blank lines, including the one after the final newline, are skipped.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        ReceivedMail mail;
        mail.from = record["from"].toString();
        for (const QJsonValue& to : record["to"].toArray()) mail.to << to.toString();
        mail.encrypted = record["encrypted"].toBool();
        mail.loggedIn = record["logged_in"].toBool();
        // The script stores the message base64-encoded, so it is decoded back to its raw bytes
        // here.
        mail.data = QByteArray::fromBase64(record["data"].toString().toLatin1());
        mails << mail;
    }
    return mails;
}

QByteArray SmtpTestServer::ClearWire() const {
    QFile file(folder_.filePath("wire.bin"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

QByteArray QuotedPrintableDecoded(const QByteArray& text) {
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        // A soft line break ("=\r\n") is dropped; any other "=" takes the next two characters as
        // hex, so "a=3Db" gives "a=b".
        if (text.mid(i + 1, 2) == "\r\n") {  // a soft line break
            i += 2;
            continue;
        }
        out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
        i += 2;
    }
    return out;
}

}  // namespace

QByteArray MimePartBody(const QByteArray& message, const QByteArray& headerText) {
    const qsizetype header = message.indexOf(headerText);
    if (header < 0)
        return QByteArray();
    const qsizetype headersStart = message.lastIndexOf("\r\n--", header);
    const qsizetype bodyStart = message.indexOf("\r\n\r\n", header);
    if (bodyStart < 0)
        return QByteArray();
    const qsizetype bodyEnd = message.indexOf("\r\n--", bodyStart);
    const QByteArray headers = message.mid(headersStart, bodyStart - headersStart);
    const QByteArray body = message.mid(bodyStart + 4, bodyEnd - bodyStart - 4);
    // Only the part's own headers are searched, so "base64" appearing in a body does not change
    // the decoding.
    if (headers.contains("base64"))
        return QByteArray::fromBase64(body);
    if (headers.contains("quoted-printable"))
        return QuotedPrintableDecoded(body);
    return body;
}
