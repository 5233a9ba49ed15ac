/*
 * Sends one mail by SMTP through libcurl. Send first runs CheckMessage, which refuses values that
 * could reshape the URL or the SMTP commands. Configure then uses BuildMessage to fill a Prepared
 * (recipients, headers, MIME parts) and sets the options, including a debug callback that feeds
 * ExchangeLog. After RunTransfer, Send returns the log and any error with the password text
 * replaced. Prepared and the log are owned by Send and stay alive through the transfer, since curl
 * holds pointers to them.
 */
#include "platform/CurlMailer.h"

#include "platform/CurlTransfer.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

namespace {

// Let unique_ptr free curl's MIME tree and string lists with the matching curl calls.
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using MimeHandle = std::unique_ptr<curl_mime, MimeDeleter>;
using ListHandle = std::unique_ptr<curl_slist, ListDeleter>;

// Appends to a curl list; false when curl could not.
bool Append(ListHandle& list, const QByteArray& line) {
    // On failure curl returns null and the old list stays intact and owned.
    curl_slist* grown = curl_slist_append(list.get(), line.constData());
    if (!grown)
        return false;
    // For a non-empty list, curl returns the same head pointer. A reset without the release would
    // free the list that was just extended.
    list.release();
    list.reset(grown);
    return true;
}

// The SMTP exchange as a log, with the whole login exchange hidden: the AUTH
// command, every line the client sends until the server ends the login, and
// the server's challenges.
struct ExchangeLog {
    // inLogin persists across callback calls, because the client's lines and the server's replies
    // arrive in separate calls.
    QString text;
    bool inLogin = false;

    // For example, "AUTH PLAIN <credentials>" is logged as "> AUTH (login hidden)". Every later
    // client line is hidden until the server ends the login.
    void Sent(const QByteArray& data) {
        for (const QByteArray& line : Lines(data)) {
            if (line.toUpper().startsWith("AUTH")) {
                inLogin = true;
                Add("> AUTH (login hidden)");
            } else if (inLogin) {
                Add("> (hidden)");
            } else {
                Add("> " + QString::fromUtf8(line));
            }
        }
    }
    void Received(const QByteArray& data) {
        for (const QByteArray& line : Lines(data)) {
            // During login, 334 lines are the server's challenges, which can carry login data.
            if (inLogin && line.startsWith("334")) {
                Add("< 334 (hidden)");
                continue;
            }
            // Any other server line, for example the login's success or failure reply, ends the
            // hidden phase.
            inLogin = false;
            Add("< " + QString::fromUtf8(line));
        }
    }
    void Note(const QByteArray& data) {
        for (const QByteArray& line : Lines(data)) Add("* " + QString::fromUtf8(line));
    }

private:
    // Splits on LF, drops a trailing CR, and skips empty lines, so CR LF and LF input log alike.
    static QList<QByteArray> Lines(const QByteArray& data) {
        QList<QByteArray> lines;
        for (const QByteArray& line : data.split('\n')) {
            const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
            if (!trimmed.isEmpty())
                lines.append(trimmed);
        }
        return lines;
    }
    void Add(const QString& line) { text += line + "\r\n"; }
};

// Only header and text records reach the log. The data and SSL record types fall through and are
// ignored, and curl expects 0.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* context) {
    auto* log = static_cast<ExchangeLog*>(context);
    const QByteArray bytes(data, qsizetype(size));
    if (type == CURLINFO_HEADER_OUT)
        log->Sent(bytes);
    else if (type == CURLINFO_HEADER_IN)
        log->Received(bytes);
    else if (type == CURLINFO_TEXT)
        log->Note(bytes);
    // The message itself and the encrypted bytes stay out of the log.
    return 0;
}

// A host name or an IPv4 address: nothing that could change the URL built
// from it.
bool PlainHostName(const QString& host) {
    // The first character is a letter or digit, the rest letters, digits, dots or hyphens. No ':',
    // '/', '@' or blank can get into the URL.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*)$"));
    return pattern.match(host).hasMatch();
}

// A bare address: no blanks, brackets or control characters that could
// change an SMTP command.
bool PlainAddress(const QString& address) {
    if (address.isEmpty())
        return false;
    // Code 32 and below covers the blank and all C0 controls. Code 127 is DEL.
    for (const QChar c : address)
        if (c.unicode() <= 32 || c == '<' || c == '>' || c.unicode() == 127)
            return false;
    return true;
}

// A header value on one line: a line break inside would start a new header.
QByteArray OneLine(const QString& text) {
    // Also used for the subject, through EncodedHeaderText.
    QString line = text;
    line.replace('\r', ' ').replace('\n', ' ');
    return line.toUtf8();
}

// Local time in RFC 2822 form. The text is ASCII, so Latin-1 conversion loses nothing.
QByteArray DateHeader() {
    return "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
}

// Returns the message of the first failing check, in the order shown, and an empty text when all
// checks pass. The attachment is only tested for being readable here; curl opens it during the
// transfer.
QString CheckMessage(const MailMessage& message) {
    if (!PlainHostName(message.server))
        return QStringLiteral("The SMTP server name \"%1\" is not a valid host name.")
            .arg(message.server);
    if (message.port < 1 || message.port > 65535)
        return QStringLiteral("The SMTP port %1 is not a valid port number.").arg(message.port);
    if (!PlainAddress(message.fromAddress))
        return QStringLiteral("The \"from\" address \"%1\" is not a valid address.")
            .arg(message.fromAddress);
    if (message.to.isEmpty())
        return QStringLiteral("There is no address to send the message to.");
    for (const QString& address : message.to)
        if (!PlainAddress(address))
            return QStringLiteral("The address \"%1\" is not a valid address.").arg(address);
    if (!message.attachmentPath.isEmpty()) {
        const QFileInfo file(message.attachmentPath);
        if (!file.isFile() || !file.isReadable())
            return QStringLiteral("The file to attach, \"%1\", could not be read.")
                .arg(message.attachmentPath);
    }
    return QString();
}

struct Prepared {
    ListHandle recipients;
    ListHandle headers;
    MimeHandle mime;
};

// The envelope uses the bare addresses in angle brackets, while the From header carries
// fromHeader, so the shown sender can differ from the envelope's. Any failed Append makes the
// function return false before the MIME parts are built.
bool BuildMessage(CURL* easy, const MailMessage& message, Prepared& prepared) {
    bool ok = true;
    for (const QString& address : message.to)
        ok = ok && Append(prepared.recipients, "<" + address.toUtf8() + ">");
    QStringList toList;
    for (const QString& address : message.to) toList << address;
    ok = ok && Append(prepared.headers, DateHeader());
    ok = ok && Append(prepared.headers, "From: " + OneLine(message.fromHeader));
    ok = ok && Append(prepared.headers, "To: " + OneLine(toList.join(", ")));
    ok = ok && Append(prepared.headers, "Subject: " + EncodedHeaderText(message.subject));
    prepared.mime.reset(curl_mime_init(easy));
    if (!ok || !prepared.mime)
        return false;

    QString body = message.body;
    // CR LF is first turned into LF so it is not doubled. Then lone CRs become LF, and every LF
    // becomes CR LF. For example, "a\rb\r\nc" becomes "a\r\nb\r\nc".
    body.replace("\r\n", "\n").replace('\r', '\n').replace('\n', "\r\n");
    const QByteArray bodyBytes = body.toUtf8();
    curl_mimepart* text = curl_mime_addpart(prepared.mime.get());
    ok = text &&
         curl_mime_data(text, bodyBytes.constData(), size_t(bodyBytes.size())) == CURLE_OK &&
         curl_mime_type(text, "text/plain; charset=UTF-8") == CURLE_OK &&
         curl_mime_encoder(text, "quoted-printable") == CURLE_OK;
    // The attachment part is added only if the text part was set up.
    if (ok && !message.attachmentPath.isEmpty()) {
        curl_mimepart* file = curl_mime_addpart(prepared.mime.get());
        const QByteArray path = QFile::encodeName(message.attachmentPath);
        // base64 carries every byte of the file unchanged, line ends included.
        ok = file && curl_mime_filedata(file, path.constData()) == CURLE_OK &&
             curl_mime_type(file, "application/octet-stream") == CURLE_OK &&
             curl_mime_encoder(file, "base64") == CURLE_OK;
    }
    return ok;
}

bool Configure(CURL* easy, const MailMessage& message, const QByteArray& caBundle,
               Prepared& prepared, ExchangeLog& log, char* errorBuffer) {
    const bool implicitTls = message.useTls && message.port == 465;
    const bool login = !message.username.isEmpty();
    // The two-argument arg fills %1 and %2 in one pass, so a '%' in either value cannot be taken
    // as a placeholder.
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(implicitTls ? "smtps" : "smtp", message.server)
                               .arg(message.port)
                               .toUtf8();
    // A failed BuildMessage makes every following set call leave ok false.
    bool ok = BuildMessage(easy, message, prepared);
    auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(easy, CURLOPT_URL, url.constData()));
    set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps"));
    // A login or a request for TLS insists on encryption; otherwise take it
    // whenever the server offers it.
    set(curl_easy_setopt(easy, CURLOPT_USE_SSL,
                         long(message.useTls || login ? CURLUSESSL_ALL : CURLUSESSL_TRY)));
    // Short-circuits, like the set calls, after an earlier failure.
    ok = ok && SetSafeTransferOptions(easy, caBundle, message.timeoutMs, errorBuffer);
    // Credentials are given only for a login. Such a login always has CURLUSESSL_ALL, so they are
    // never sent unencrypted.
    if (login) {
        set(curl_easy_setopt(easy, CURLOPT_USERNAME, message.username.toUtf8().constData()));
        set(curl_easy_setopt(easy, CURLOPT_PASSWORD, message.password.toUtf8().constData()));
    }
    set(curl_easy_setopt(easy, CURLOPT_MAIL_FROM,
                         ("<" + message.fromAddress.toUtf8() + ">").constData()));
    set(curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, prepared.recipients.get()));
    set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, prepared.headers.get()));
    set(curl_easy_setopt(easy, CURLOPT_MIMEPOST, prepared.mime.get()));
    // The exchange goes to our log through the debug function, never to
    // standard error.
    set(curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &OnDebug));
    set(curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &log));
    set(curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L));
    return ok;
}

QString ErrorText(CURLcode result, const MailMessage& message, const char* errorBuffer) {
    // Without useTls, encryption is demanded only because of a login, so this failure means the
    // login was withheld.
    if (result == CURLE_USE_SSL_FAILED && !message.useTls)
        return QStringLiteral(
            "The SMTP server does not offer an encrypted connection (STARTTLS), so the user "
            "name and password were not sent. Use a secure TLS connection to a server that "
            "supports it, or leave the user name empty if the server needs no login.");
    if (result == CURLE_USE_SSL_FAILED)
        return QStringLiteral("The SMTP server does not offer a secure TLS connection.");
    return CurlErrorText(result, errorBuffer);
}

// Nothing the server or the library writes may carry the password on.
QString WithoutPassword(QString text, const QString& password) {
    // Every occurrence is replaced. An empty password would match everywhere and is skipped.
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("(hidden)"));
    return text;
}

}  // namespace

// Pure ASCII is returned as one line. A single byte of 128 or above makes the whole line an RFC
// 2047 base64 encoded word. For example, "Test" stays "Test", while a subject with an umlaut
// becomes "=?UTF-8?B?...?=".
QByteArray EncodedHeaderText(const QString& text) {
    const QByteArray line = OneLine(text);
    for (const char c : line)
        if (static_cast<unsigned char>(c) >= 128)
            return "=?UTF-8?B?" + line.toBase64() + "?=";
    return line;
}

CurlMailer::CurlMailer(QString caBundle) : caBundle_(std::move(caBundle)) {}

// Checks run before curl is started, so a refused message costs no connection and gets no log.
MailResult CurlMailer::Send(const MailMessage& message) {
    MailResult result;
    result.error = CheckMessage(message);
    if (!result.error.isEmpty())
        return result;
    const CurlEasy easy(curl_easy_init());
    if (!easy) {
        result.error = QStringLiteral("The mail library could not be started.");
        return result;
    }
    // Prepared, the log and errorBuffer are declared here so that they outlive RunTransfer. curl
    // keeps pointers to them until the transfer ends.
    Prepared prepared;
    ExchangeLog log;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    if (!Configure(easy.get(), message, caBundle_.toLocal8Bit(), prepared, log, errorBuffer)) {
        result.error = QStringLiteral("The message could not be set up.");
        return result;
    }
    const CURLcode code = RunTransfer(easy.get(), message.whileWaiting);
    // The log is returned on failure as well, so the exchange up to the error can be shown.
    result.log = WithoutPassword(log.text, message.password);
    // The error text is scrubbed too, since curl's message or the server's reply can echo what was
    // sent.
    if (code != CURLE_OK)
        result.error = WithoutPassword(ErrorText(code, message, errorBuffer), message.password);
    return result;
}
