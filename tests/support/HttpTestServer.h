#pragma once
// A real web server on 127.0.0.1 for the HTTP client's tests: the Python
// script beside this file, serving a temporary folder over HTTP or HTTPS.

#include <QString>
#include <QTemporaryDir>

#include "support/ScriptServerProcess.h"

class HttpTestServer {
public:
    // Starts serving a fresh temporary folder; over HTTPS with the given
    // certificate and key files when both are given.
    explicit HttpTestServer(const QString& certFile = QString(),
                            const QString& keyFile = QString());

    bool Running() const { return port_ > 0; }
    // "http://127.0.0.1:port/" (or https).
    QString BaseUrl() const;
    // Writes `content` to `relativePath` under the served folder.
    void Put(const QString& relativePath, const QByteArray& content);
    QString Folder() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    ScriptServerProcess process_;
    int port_ = 0;
    bool secure_ = false;
};

// A self-signed certificate made by openssl for `commonName` (also its
// subject alternative name, as an IP address when it looks like one).
// Returns false when openssl is missing or fails.
bool MakeSelfSignedCertificate(const QString& folder, const QString& commonName, QString& certFile,
                               QString& keyFile);
