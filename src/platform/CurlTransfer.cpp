/*
 * Carries out one libcurl transfer on the calling thread. SetSafeTransferOptions prepares an easy
 * handle with peer and host checks, an optional CA file, one time-out for both connecting and the
 * whole exchange, and no signals. RunTransfer then drives that handle through a private multi
 * handle, calling `whileWaiting` between polls, and returns the easy handle's own result.
 * CurlErrorText turns that result and the error buffer into text. Options must be set before
 * RunTransfer, and the error buffer must outlive the transfer, since curl keeps writing into it.
 */
#include "platform/CurlTransfer.h"

namespace {

// Lets unique_ptr free the multi handle with curl_multi_cleanup on every return path of
// RunTransfer.
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

// Keeps the easy handle attached to the multi handle only as long as both live.
class Attached {
public:
    // Records whether curl accepted the easy handle, so the destructor only removes a handle that
    // was actually added.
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

}  // namespace

bool SetSafeTransferOptions(CURL* easy, const QByteArray& caBundle, int timeoutMs,
                            char* errorBuffer) {
    bool ok = true;
    // Each option's code is folded into `ok`, so one refused option makes the result false while
    // the remaining options are still set.
    auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!caBundle.isEmpty())
        set(curl_easy_setopt(easy, CURLOPT_CAINFO, caBundle.constData()));
    set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(timeoutMs)));
    set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs)));
    set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    return ok;
}

CURLcode RunTransfer(CURL* easy, const std::function<void()>& whileWaiting) {
    // A fresh multi handle per call, so transfers never share one.
    const MultiHandle multi(curl_multi_init());
    if (!multi)
        return CURLE_FAILED_INIT;
    // Declared after `multi`, so it is destroyed first and the easy handle is detached before the
    // multi handle is cleaned up.
    const Attached attached(multi.get(), easy);
    if (!attached.ok())
        return CURLE_FAILED_INIT;
    int running = 1;
    while (running > 0) {
        // A multi-level failure has no easy result of its own, so it is reported as
        // CURLE_FAILED_INIT.
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        if (running == 0)
            break;
        // Waits at most 50 ms for socket activity, so `whileWaiting` runs again after no longer
        // than that idle wait.
        if (curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr) != CURLM_OK)
            return CURLE_FAILED_INIT;
        if (whileWaiting)
            whileWaiting();
    }
    int queued = 0;
    // The transfer's result is the DONE message for this easy handle; other messages are skipped.
    while (CURLMsg* done = curl_multi_info_read(multi.get(), &queued))
        if (done->msg == CURLMSG_DONE && done->easy_handle == easy)
            return done->data.result;
    return CURLE_FAILED_INIT;
}

QString CurlErrorText(CURLcode result, const char* errorBuffer) {
    // A zero first byte is read as curl having written nothing.
    return errorBuffer[0] ? QString::fromLocal8Bit(errorBuffer)
                          : QString::fromUtf8(curl_easy_strerror(result));
}
