// The libcurl client against real servers on 127.0.0.1: plain and secure,
// well-behaved and not.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "platform/CurlHttpFetcher.h"
#include "support/HttpTestServer.h"
#include "support/QtPrinters.h"

namespace {

// Builds a GET request with, by default, a 10 s timeout, at most 5 redirects and a body limit of 1
// << 20 = 1048576 bytes.
HttpReply Fetch(HttpFetcher& fetcher, const QString& url, int timeoutMs = 10000,
                int maxRedirects = 5, qint64 maxBytes = 1 << 20) {
    HttpRequest request;
    request.url = url;
    request.timeoutMs = timeoutMs;
    request.maxRedirects = maxRedirects;
    request.maxBytes = maxBytes;
    return fetcher.Get(request);
}

class CurlHttpFetcherTest : public ::testing::Test {
protected:
    // Every test starts with a running server that serves files/hello.txt holding "hello\n".
    void SetUp() override {
        ASSERT_TRUE(server.Running());
        server.Put("files/hello.txt", "hello\n");
    }
    HttpTestServer server;
    CurlHttpFetcher fetcher;
};

// An HTTP error status is not a transport error. The 404 leaves error empty and brings the
// server's page in the body.
TEST_F(CurlHttpFetcherTest, FetchesAFileAndReportsAMissingOneByItsStatus) {
    HttpReply reply = Fetch(fetcher, server.BaseUrl() + "files/hello.txt");
    EXPECT_EQ(reply.error, QString());
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, QByteArray("hello\n"));

    reply = Fetch(fetcher, server.BaseUrl() + "files/missing.txt");
    EXPECT_EQ(reply.error, QString());
    EXPECT_EQ(reply.status, 404);
    EXPECT_TRUE(reply.body.contains("File not found")) << reply.body.constData();
}

// With maxRedirects 3, the redirect/2/ path still reaches the file. The redirect/6/ path ends with
// an error that mentions redirects and an empty body.
TEST_F(CurlHttpFetcherTest, FollowsRedirectsUpToTheLimitOnly) {
    HttpReply reply = Fetch(fetcher, server.BaseUrl() + "redirect/2/files/hello.txt", 10000, 3);
    EXPECT_EQ(reply.error, QString());
    EXPECT_EQ(reply.body, QByteArray("hello\n"));

    reply = Fetch(fetcher, server.BaseUrl() + "redirect/6/files/hello.txt", 10000, 3);
    EXPECT_TRUE(reply.error.contains("redirect", Qt::CaseInsensitive)) << qPrintable(reply.error);
    EXPECT_TRUE(reply.body.isEmpty());
}

// With a 400 ms timeout the call must end well within 5 s. whileWaiting must run at least 3 times
// during the wait.
TEST_F(CurlHttpFetcherTest, ASilentServerTimesOutWhileTheCallerKeepsRunning) {
    HttpRequest request;
    request.url = server.BaseUrl() + "silent/versions.txt";
    request.timeoutMs = 400;
    int waits = 0;
    request.whileWaiting = [&waits] { ++waits; };
    QElapsedTimer elapsed;
    elapsed.start();
    const HttpReply reply = fetcher.Get(request);
    EXPECT_TRUE(reply.error.contains("timed out", Qt::CaseInsensitive)) << qPrintable(reply.error);
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_GE(waits, 3);  // polled in short steps, not one blocking call
}

// Against a 65536-byte bound the error names the bound, and no partial body is returned.
TEST_F(CurlHttpFetcherTest, AHugeReplyIsCutOffAtTheBound) {
    const HttpReply reply = Fetch(fetcher, server.BaseUrl() + "huge/versions.txt", 10000, 5, 65536);
    EXPECT_EQ(reply.error, QString("The reply was longer than 65536 bytes."));
    EXPECT_TRUE(reply.body.isEmpty());
}

TEST(CurlHttpFetcherSecure, VerifiesTheCertificateAndTheHostName) {
    QTemporaryDir certificates;
    QString cert, key, otherCert, otherKey;
    ASSERT_TRUE(MakeSelfSignedCertificate(certificates.path(), "127.0.0.1", cert, key))
        << "openssl could not make a certificate";
    ASSERT_TRUE(
        MakeSelfSignedCertificate(certificates.path(), "other.invalid", otherCert, otherKey));

    HttpTestServer server(cert, key);
    ASSERT_TRUE(server.Running());
    server.Put("hello.txt", "secure hello");
    const QString url = server.BaseUrl() + "hello.txt";

    CurlHttpFetcher systemTrust;
    HttpReply reply = Fetch(systemTrust, url);
    EXPECT_TRUE(reply.error.contains("certificate", Qt::CaseInsensitive))
        << qPrintable(reply.error);
    EXPECT_TRUE(reply.body.isEmpty());

    // Trusted, the same server answers: the refusal above was the certificate.
    CurlHttpFetcher trusting(cert);
    reply = Fetch(trusting, url);
    EXPECT_EQ(reply.error, QString());
    EXPECT_EQ(reply.body, QByteArray("secure hello"));

    // A trusted certificate made out to another host is still refused.
    HttpTestServer impostor(otherCert, otherKey);
    ASSERT_TRUE(impostor.Running());
    impostor.Put("hello.txt", "impostor");
    CurlHttpFetcher trustingOther(otherCert);
    reply = Fetch(trustingOther, impostor.BaseUrl() + "hello.txt");
    EXPECT_FALSE(reply.error.isEmpty());
    EXPECT_TRUE(reply.body.isEmpty());
}

}  // namespace
