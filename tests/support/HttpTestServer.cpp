/*
 * Runs the Python server script over a fresh temporary folder and builds its base URL from the
 * port it reports. Files written with Put land in that folder for the server to hand out. A
 * separate helper has openssl make a self-signed certificate and key for the HTTPS case.
 */
#include "support/HttpTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

HttpTestServer::HttpTestServer(const QString& certFile, const QString& keyFile) {
    secure_ = !certFile.isEmpty();
    QStringList arguments{"--dir", folder_.path()};
    if (secure_)
        arguments << "--cert" << certFile << "--key" << keyFile;
    // Start gives the port the script printed, or 0, which Running reads as not started.
    port_ = process_.Start("http_test_server.py", arguments);
}

QString HttpTestServer::BaseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2/").arg(secure_ ? "https" : "http").arg(port_);
}

void HttpTestServer::Put(const QString& relativePath, const QByteArray& content) {
    const QString path = folder_.filePath(relativePath);
    // Creates any missing parent folders so a path like "a/b/c.txt" can be written; a file that
    // cannot be opened is left unwritten without a report.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

bool MakeSelfSignedCertificate(const QString& folder, const QString& commonName, QString& certFile,
                               QString& keyFile) {
    certFile = folder + "/" + commonName + ".crt";
    keyFile = folder + "/" + commonName + ".key";
    const bool isAddress =
        QRegularExpression(R"(^\d+\.\d+\.\d+\.\d+$)").match(commonName).hasMatch();
    const QString altName = (isAddress ? "subjectAltName=IP:" : "subjectAltName=DNS:") + commonName;
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                   "/CN=" + commonName, "-addext", altName, "-keyout", keyFile, "-out", certFile});
    // waitForFinished is false when openssl could not be started at all, so a missing tool gives
    // false; the certificate file must also exist, not just the exit code be 0.
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0 && QFileInfo::exists(certFile);
}
