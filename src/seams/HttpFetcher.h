#pragma once
// The seam for fetching a small text over HTTP(S). The real one is libcurl;
// tests run it against servers of their own on 127.0.0.1.

#include <QByteArray>
#include <QString>
#include <functional>

struct HttpRequest {
    QString url;
    // The whole transfer, connection included, must finish within this.
    int timeoutMs = 20000;
    // Longer replies are refused rather than held in memory.
    qint64 maxBytes = 1 << 20;
    int maxRedirects = 5;
    // Called again and again while the transfer waits, so that the windows
    // keep repainting and the person sees the program working.
    std::function<void()> whileWaiting;
};

struct HttpReply {
    // Empty when the transfer completed; otherwise why it did not. An HTTP
    // status of 400 or more is not a transfer error: see `status`.
    QString error;
    long status = 0;  // the HTTP status of the last answer; 0 when none came
    QByteArray body;
};

class HttpFetcher {
public:
    virtual ~HttpFetcher() = default;
    virtual HttpReply Get(const HttpRequest& request) = 0;
};
