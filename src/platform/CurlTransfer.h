#pragma once
// What every transfer of the program over libcurl shares: an easy handle
// that frees itself, the options that keep a transfer safe and bounded
// (certificates and host names always verified, one time-out for the whole
// exchange, no signals), and a run on the calling thread through curl's
// multi interface that lets the caller's windows repaint between polls.

#include <curl/curl.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

// `caBundle`: a file of trusted certificates instead of the system's store
// (empty: the system's). `errorBuffer` (CURL_ERROR_SIZE bytes) gets curl's
// own account of a failure. False when curl refused an option.
bool SetSafeTransferOptions(CURL* easy, const QByteArray& caBundle, int timeoutMs,
                            char* errorBuffer);

// Runs the configured transfer to its end; its result code.
CURLcode RunTransfer(CURL* easy, const std::function<void()>& whileWaiting);

// Why a transfer failed: curl's account in the error buffer, else the
// result code's text.
QString CurlErrorText(CURLcode result, const char* errorBuffer);
