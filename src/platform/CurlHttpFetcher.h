#pragma once
// HTTP(S) GET through libcurl. Certificates and host names are always
// verified; the caller's time-out, redirect limit and reply bound hold. The
// transfer runs on the calling thread through curl's multi interface, which
// lets the caller's `whileWaiting` run between short polls.

#include "seams/HttpFetcher.h"

class CurlHttpFetcher : public HttpFetcher {
public:
    // `caBundle`: a file of trusted certificates to use instead of the
    // system's; empty for the system's store.
    explicit CurlHttpFetcher(QString caBundle = QString());
    HttpReply Get(const HttpRequest& request) override;

private:
    QString caBundle_;
};
