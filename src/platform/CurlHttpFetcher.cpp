/*
 * Fetches one URL by GET and returns status, body or an error text. Get creates a curl easy
 * handle. Configure restricts the protocols and redirects, applies the shared options from
 * SetSafeTransferOptions, and routes the body into a Sink. RunTransfer then runs it with the
 * caller's whileWaiting. The reply size is bounded twice: by CURLOPT_MAXFILESIZE_LARGE when the
 * server announces a size, and by Collect while the data arrives. The body is handed over only
 * when the whole transfer succeeded.
 */
#include "platform/CurlHttpFetcher.h"

#include "platform/CurlTransfer.h"

namespace {

// Lives on Get's stack for the whole transfer, since curl calls Collect with its address.
struct Sink {
    QByteArray body;
    qint64 maxBytes = 0;
    bool tooLong = false;
};

size_t Collect(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<Sink*>(context);
    const size_t bytes = size * count;
    // The check runs before appending, so the body never exceeds maxBytes. For example, with
    // maxBytes 100 and 90 bytes held, a 20-byte piece is refused.
    if (sink->body.size() + qint64(bytes) > sink->maxBytes) {
        sink->tooLong = true;
        return 0;  // curl ends the transfer with a write error
    }
    sink->body.append(data, qsizetype(bytes));
    return bytes;
}

bool Configure(CURL* easy, const HttpRequest& request, const QByteArray& url,
               const QByteArray& caBundle, Sink& sink, char* errorBuffer) {
    // Decides the allowed redirect protocols on the next lines.
    const bool secure = url.startsWith("https:");
    bool ok = true;
    // Folds every option's result into one flag. After the first failure, later options are still
    // passed to curl but cannot make `ok` true again.
    auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(easy, CURLOPT_URL, url.constData()));
    set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    // A secure request is never redirected to a plain one.
    set(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https"));
    set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
    set(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(request.maxRedirects)));
    // The short-circuit skips the shared options once an earlier option has failed.
    ok = ok && SetSafeTransferOptions(easy, caBundle, request.timeoutMs, errorBuffer);
    set(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes)));
    set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect));
    set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink));
    return ok;
}

}  // namespace

CurlHttpFetcher::CurlHttpFetcher(QString caBundle) : caBundle_(std::move(caBundle)) {}

HttpReply CurlHttpFetcher::Get(const HttpRequest& request) {
    HttpReply reply;
    const CurlEasy easy(curl_easy_init());
    if (!easy) {
        reply.error = QStringLiteral("The transfer library could not be started.");
        return reply;
    }
    Sink sink;
    sink.maxBytes = request.maxBytes;
    // The buffer must outlive RunTransfer, since curl writes its detailed message there.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    if (!Configure(easy.get(), request, request.url.toUtf8(), caBundle_.toLocal8Bit(), sink,
                   errorBuffer)) {
        reply.error = QStringLiteral("The transfer could not be set up.");
        return reply;
    }
    const CURLcode result = RunTransfer(easy.get(), request.whileWaiting);
    // The status is read even after a failure, so a reply with an error can still carry a status.
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &reply.status);
    // Tested before the general error, so a reply that is too long is reported as such rather than
    // as curl's write error.
    if (sink.tooLong || result == CURLE_FILESIZE_EXCEEDED) {
        reply.error = QStringLiteral("The reply was longer than %1 bytes.").arg(request.maxBytes);
        return reply;
    }
    if (result != CURLE_OK) {
        reply.error = CurlErrorText(result, errorBuffer);
        return reply;
    }
    // The body is moved in only on success. Every error path leaves it empty.
    reply.body = std::move(sink.body);
    return reply;
}
