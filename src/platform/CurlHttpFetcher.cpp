#include "platform/CurlHttpFetcher.h"

#include <curl/curl.h>

#include <memory>

namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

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

struct Sink {
    QByteArray body;
    qint64 maxBytes = 0;
    bool tooLong = false;
};

size_t Collect(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<Sink*>(context);
    const size_t bytes = size * count;
    if (sink->body.size() + qint64(bytes) > sink->maxBytes) {
        sink->tooLong = true;
        return 0;  // curl ends the transfer with a write error
    }
    sink->body.append(data, qsizetype(bytes));
    return bytes;
}

bool Configure(CURL* easy, const HttpRequest& request, const QByteArray& url,
               const QByteArray& caBundle, Sink& sink, char* errorBuffer) {
    const bool secure = url.startsWith("https:");
    bool ok = true;
    auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer));
    set(curl_easy_setopt(easy, CURLOPT_URL, url.constData()));
    set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    // A secure request is never redirected to a plain one.
    set(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https"));
    set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
    set(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(request.maxRedirects)));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!caBundle.isEmpty())
        set(curl_easy_setopt(easy, CURLOPT_CAINFO, caBundle.constData()));
    set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(request.timeoutMs)));
    set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(request.timeoutMs)));
    set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes)));
    set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect));
    set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink));
    return ok;
}

// Runs the transfer to its end; returns its result code.
CURLcode Run(CURLM* multi, CURL* easy, const HttpRequest& request) {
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
        if (request.whileWaiting)
            request.whileWaiting();
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            return message->data.result;
    return CURLE_FAILED_INIT;
}

}  // namespace

CurlHttpFetcher::CurlHttpFetcher(QString caBundle) : caBundle_(std::move(caBundle)) {}

HttpReply CurlHttpFetcher::Get(const HttpRequest& request) {
    HttpReply reply;
    const EasyHandle easy(curl_easy_init());
    const MultiHandle multi(curl_multi_init());
    if (!easy || !multi) {
        reply.error = QStringLiteral("The transfer library could not be started.");
        return reply;
    }
    Sink sink;
    sink.maxBytes = request.maxBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    if (!Configure(easy.get(), request, request.url.toUtf8(), caBundle_.toLocal8Bit(), sink,
                   errorBuffer)) {
        reply.error = QStringLiteral("The transfer could not be set up.");
        return reply;
    }
    const CURLcode result = Run(multi.get(), easy.get(), request);
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &reply.status);
    if (sink.tooLong || result == CURLE_FILESIZE_EXCEEDED) {
        reply.error = QStringLiteral("The reply was longer than %1 bytes.").arg(request.maxBytes);
        return reply;
    }
    if (result != CURLE_OK) {
        reply.error = errorBuffer[0] ? QString::fromLocal8Bit(errorBuffer)
                                     : QString::fromUtf8(curl_easy_strerror(result));
        return reply;
    }
    reply.body = std::move(sink.body);
    return reply;
}
