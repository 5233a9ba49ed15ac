#include "platform/CurlMailer.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using MimeHandle = std::unique_ptr<curl_mime, MimeDeleter>;
using ListHandle = std::unique_ptr<curl_slist, ListDeleter>;

// Keeps the easy handle attached to the multi handle only as long as both live.
class Attached {
public:
    Attached(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {
        ok_ = curl_multi_add_handle(multi_, easy_) == CURLM_OK;
    }
    ~Attached() {
        if (ok_)
            curl_multi_remove_handle(multi_, easy_);
    }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;
    bool ok() const { return ok_; }

private:
    CURLM* multi_;
    CURL* easy_;
    bool ok_ = false;
};

// Appends to a curl list; false when curl could not.
bool Append(ListHandle& list, const QByteArray& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.constData());
    if (!grown)
        return false;
    list.release();
    list.reset(grown);
    return true;
}

// The SMTP exchange as a log, with the whole login exchange hidden: the AUTH
// command, every line the client sends until the server ends the login, and
// the server's challenges.
struct ExchangeLog {
    QString text;
    bool inLogin = false;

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
            if (inLogin && line.startsWith("334")) {
                Add("< 334 (hidden)");
                continue;
            }
            inLogin = false;
            Add("< " + QString::fromUtf8(line));
        }
    }
    void Note(const QByteArray& data) {
        for (const QByteArray& line : Lines(data)) Add("* " + QString::fromUtf8(line));
    }

private:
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
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*)$"));
    return pattern.match(host).hasMatch();
}

// A bare address: no blanks, brackets or control characters that could
// change an SMTP command.
bool PlainAddress(const QString& address) {
    if (address.isEmpty())
        return false;
    for (const QChar c : address)
        if (c.unicode() <= 32 || c == '<' || c == '>' || c.unicode() == 127)
            return false;
    return true;
}

// A header value on one line: a line break inside would start a new header.
QByteArray OneLine(const QString& text) {
    QString line = text;
    line.replace('\r', ' ').replace('\n', ' ');
    return line.toUtf8();
}

QByteArray DateHeader() {
    return "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
}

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
    body.replace("\r\n", "\n").replace('\r', '\n').replace('\n', "\r\n");
    const QByteArray bodyBytes = body.toUtf8();
    curl_mimepart* text = curl_mime_addpart(prepared.mime.get());
    ok = text &&
         curl_mime_data(text, bodyBytes.constData(), size_t(bodyBytes.size())) == CURLE_OK &&
         curl_mime_type(text, "text/plain; charset=UTF-8") == CURLE_OK &&
         curl_mime_encoder(text, "quoted-printable") == CURLE_OK;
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
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(implicitTls ? "smtps" : "smtp", message.server)
                               .arg(message.port)
                               .toUtf8();
    bool ok = BuildMessage(easy, message, prepared);
    auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer));
    set(curl_easy_setopt(easy, CURLOPT_URL, url.constData()));
    set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps"));
    // A login or a request for TLS insists on encryption; otherwise take it
    // whenever the server offers it.
    set(curl_easy_setopt(easy, CURLOPT_USE_SSL,
                         long(message.useTls || login ? CURLUSESSL_ALL : CURLUSESSL_TRY)));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!caBundle.isEmpty())
        set(curl_easy_setopt(easy, CURLOPT_CAINFO, caBundle.constData()));
    if (login) {
        set(curl_easy_setopt(easy, CURLOPT_USERNAME, message.username.toUtf8().constData()));
        set(curl_easy_setopt(easy, CURLOPT_PASSWORD, message.password.toUtf8().constData()));
    }
    set(curl_easy_setopt(easy, CURLOPT_MAIL_FROM,
                         ("<" + message.fromAddress.toUtf8() + ">").constData()));
    set(curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, prepared.recipients.get()));
    set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, prepared.headers.get()));
    set(curl_easy_setopt(easy, CURLOPT_MIMEPOST, prepared.mime.get()));
    set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(message.timeoutMs)));
    set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(message.timeoutMs)));
    set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    // The exchange goes to our log through the debug function, never to
    // standard error.
    set(curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &OnDebug));
    set(curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &log));
    set(curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L));
    return ok;
}

// Runs the exchange to its end; returns its result code.
CURLcode Run(CURLM* multi, CURL* easy, const MailMessage& message) {
    const Attached attached(multi, easy);
    if (!attached.ok())
        return CURLE_FAILED_INIT;
    int running = 1;
    while (running > 0) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        if (running == 0)
            break;
        if (curl_multi_poll(multi, nullptr, 0, 50, nullptr) != CURLM_OK)
            return CURLE_FAILED_INIT;
        if (message.whileWaiting)
            message.whileWaiting();
    }
    int queued = 0;
    while (CURLMsg* done = curl_multi_info_read(multi, &queued))
        if (done->msg == CURLMSG_DONE && done->easy_handle == easy)
            return done->data.result;
    return CURLE_FAILED_INIT;
}

QString ErrorText(CURLcode result, const MailMessage& message, const char* errorBuffer) {
    if (result == CURLE_USE_SSL_FAILED && !message.useTls)
        return QStringLiteral(
            "The SMTP server does not offer an encrypted connection (STARTTLS), so the user "
            "name and password were not sent. Use a secure TLS connection to a server that "
            "supports it, or leave the user name empty if the server needs no login.");
    if (result == CURLE_USE_SSL_FAILED)
        return QStringLiteral("The SMTP server does not offer a secure TLS connection.");
    return errorBuffer[0] ? QString::fromLocal8Bit(errorBuffer)
                          : QString::fromUtf8(curl_easy_strerror(result));
}

// Nothing the server or the library writes may carry the password on.
QString WithoutPassword(QString text, const QString& password) {
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("(hidden)"));
    return text;
}

}  // namespace

QByteArray EncodedHeaderText(const QString& text) {
    const QByteArray line = OneLine(text);
    for (const char c : line)
        if (static_cast<unsigned char>(c) >= 128)
            return "=?UTF-8?B?" + line.toBase64() + "?=";
    return line;
}

CurlMailer::CurlMailer(QString caBundle) : caBundle_(std::move(caBundle)) {}

MailResult CurlMailer::Send(const MailMessage& message) {
    MailResult result;
    result.error = CheckMessage(message);
    if (!result.error.isEmpty())
        return result;
    const EasyHandle easy(curl_easy_init());
    const MultiHandle multi(curl_multi_init());
    if (!easy || !multi) {
        result.error = QStringLiteral("The mail library could not be started.");
        return result;
    }
    Prepared prepared;
    ExchangeLog log;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    if (!Configure(easy.get(), message, caBundle_.toLocal8Bit(), prepared, log, errorBuffer)) {
        result.error = QStringLiteral("The message could not be set up.");
        return result;
    }
    const CURLcode code = Run(multi.get(), easy.get(), message);
    result.log = WithoutPassword(log.text, message.password);
    if (code != CURLE_OK)
        result.error = WithoutPassword(ErrorText(code, message, errorBuffer), message.password);
    return result;
}
