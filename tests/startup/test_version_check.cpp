// "Check for newer version" against real HTTPS servers on 127.0.0.1: every
// answer the person can get, the bad version files and servers, and the
// addresses that are refused before anything is fetched.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "startup/VersionCheck.h"
#include "platform/CurlHttpFetcher.h"
#include "support/HttpTestServer.h"
#include "support/ProgramFixture.h"

namespace {

// Every server-error message ends with this support line; see ServerError.
const QString kSupport = QString::fromUtf8(kSupportLine);

// Stands in for the transfer where none may happen: records each request.
class RequestRecorder : public HttpFetcher {
public:
    // Returns an error reply with no content, so a fetch that did happen would show both in urls
    // and as an error dialog.
    HttpReply Get(const HttpRequest& request) override {
        urls << request.url;
        HttpReply reply;
        reply.error = QStringLiteral("fetched");
        return reply;
    }
    QStringList urls;
};

// The server speaks TLS with a certificate of its own, which the fetcher
// trusts instead of the system's store.
class VersionCheckTest : public ProgramFixture {
protected:
    // The certificate is made once per suite in a temporary directory kept until
    // TearDownTestSuite. Each test's server presents it, and each test's fetcher trusts it.
    static void SetUpTestSuite() {
        certificates = new QTemporaryDir;
        haveCertificate =
            MakeSelfSignedCertificate(certificates->path(), "127.0.0.1", certFile, keyFile);
    }
    static void TearDownTestSuite() {
        delete certificates;
        certificates = nullptr;
    }
    void SetUp() override {
        ProgramFixture::SetUp();
        // A failed certificate step fails each test here rather than the suite set-up.
        ASSERT_TRUE(haveCertificate) << "openssl could not make a certificate";
        ASSERT_TRUE(server.Running());
        // A plain http base would be refused before fetching, so the server must be speaking TLS.
        ASSERT_TRUE(server.BaseUrl().startsWith("https://"));
        // Tests use the curl fetcher against the local server unless they swap Svc().http
        // themselves.
        Svc().http = &fetcher;
    }
    // Serves `content` as the version file of a folder of its own and points
    // the download directory there.
    void ServeVersionFile(const QByteArray& content) {
        // Every call writes the same folder, so each one replaces the previous file.
        server.Put("case/versions.txt", content);
        UseDirectory(server.BaseUrl() + "case/");
    }
    // The check reads its directory from the AllApps/DownloadDirectory setting.
    void UseDirectory(const QString& directory) {
        settings.values.insert("AllApps/DownloadDirectory", directory);
    }
    // Runs the check and returns the one message it showed.
    DialogRecord Check(const QString& expectedTitle, int timeoutMs = 10000) {
        // The title is queued before the check runs. Whatever the outcome, the message must be an
        // exclamation box with a single OK button.
        dialogs.Expect(expectedTitle);
        CheckNewVersion(timeoutMs);
        const DialogRecord shown = dialogs.Last();
        EXPECT_EQ(shown.kind, QString("MyMsgBox"));
        EXPECT_EQ(shown.style, Mb::Exclamation);
        EXPECT_EQ(shown.buttons, QStringList{"&OK"});
        return shown;
    }
    // Server-side failures share one frame: a fixed lead, two \r breaks, the reason, two more
    // breaks, then the support line.
    QString ServerError(const QString& error) const {
        return "An error occurred while attempting to obtain version information:\r\r" + error +
               "\r\r" + kSupport;
    }

    // The inline statics are filled by SetUpTestSuite before any test object builds its server and
    // fetcher from certFile and keyFile.
    inline static QTemporaryDir* certificates = nullptr;
    inline static bool haveCertificate = false;
    inline static QString certFile;
    inline static QString keyFile;
    // Each test object builds its own server and fetcher from the suite's certificate files.
    HttpTestServer server{certFile, keyFile};
    CurlHttpFetcher fetcher{certFile};
};

// Versions are compared as text against the running version. "1.10" and "1.5" both sort after it,
// so both offer a download. The offered address is the directory plus the line's file name, and it
// is also put on the clipboard.
TEST_F(VersionCheckTest, LaterVersionsByTextComparisonOfferTheDownload) {
    struct Case {
        QByteArray line;
        QString version;
    };
    const Case cases[] = {
        {"BIVANE Direct,1.10,bivane-direct-1.10.tar.gz,2026-11-02,4812345\n", "1.10"},
        // "1.5" sorts after "1.05" as text.
        {"BIVANE Direct,1.5,bivane-direct-1.10.tar.gz,2026-11-02,4812345\n", "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.constData());
        // A line for another program comes first and must be skipped, however high its version.
        ServeVersionFile("KORTEL,9.99,kortel.tar.gz,2026-01-01,1\n" + c.line);
        const QString address = server.BaseUrl() + "case/bivane-direct-1.10.tar.gz";
        const DialogRecord shown = Check("NEWER VERSION AVAILABLE");
        EXPECT_EQ(shown.text, "A newer version of BIVANE Direct exists. Version " + c.version +
                                  " dated 2026-11-02, 4812345 bytes, can be downloaded at:\r\r" +
                                  address +
                                  "\r\rFor your convenience, this URL has been copied to the "
                                  "clipboard.");
        EXPECT_EQ(dialogs.clipboard, address);
    }
}

// Matching ignores case and the spaces around fields, and accepts \r\n endings. An equal version
// gives the latest-version message; an earlier one names both versions.
TEST_F(VersionCheckTest, SameOrEarlierVersionsSaySo) {
    ServeVersionFile("bivane direct , 1.05 , f.tar.gz , 2026-01-01 , 10 \r\n");
    EXPECT_EQ(Check("RUNNING LATEST VERSION").text,
              QString("You have the latest version of BIVANE Direct."));

    ServeVersionFile("BIVANE Direct,1.04,f.tar.gz,2025-01-01,10\n");
    EXPECT_EQ(Check("RUNNING NEWER THAN NEW VERSION !").text,
              QString("The version of BIVANE Direct that you are running (1.05) is newer than the "
                      "\"latest\" version (1.04) !"));
    EXPECT_EQ(dialogs.clipboard, QString());
    // The status window showed while the file was fetched, and went away.
    ASSERT_FALSE(dialogs.statusLog.isEmpty());
    EXPECT_TRUE(dialogs.statusLog.front().startsWith("ShowStatus[CHECK FOR NEWER VERSION|]"));
    EXPECT_EQ(dialogs.statusLog.back(), QString("StatusDone"));
}

// An empty file has its own message. A matching line of only four fields, or no line for this
// program, gets the no-information text under the newer-version title.
TEST_F(VersionCheckTest, FilesWithoutAUsableLine) {
    ServeVersionFile("");
    EXPECT_EQ(Check("EMPTY VERSION FILE").text,
              "The version information file was empty.\r\r" + kSupport);

    const QByteArray unusable[] = {
        "BIVANE Direct,1.10,f.tar.gz,2026-01-01\n",  // four fields
        "BIVANE Pro,1.10,f.tar.gz,2026-01-01,10\nnonsense\n",
    };
    for (const QByteArray& content : unusable) {
        ServeVersionFile(content);
        EXPECT_EQ(Check("NEWER VERSION AVAILABLE").text,
                  QString("No information on the latest version was found."));
    }
    EXPECT_EQ(dialogs.clipboard, QString());
    EXPECT_TRUE(settings.values.keys() == QStringList{"AllApps/DownloadDirectory"})
        << "nothing but the test's own setting is stored";
}

// A served HTML page counts as not found, as a 404 does. Other statuses are named, and an overlong
// body is refused with its own reason.
TEST_F(VersionCheckTest, ServerErrorsAreReportedWithTheirReason) {
    struct Case {
        const char* folder;
        QString error;
    };
    server.Put("page/versions.txt", "<html><body>The page was not found.</body></html>");
    const Case cases[] = {
        {"page/", "File not found"},     // the server's page, delivered as success
        {"missing/", "File not found"},  // a plain 404
        {"status500/", "The server answered with HTTP status 500."},
        {"huge/", "The reply was longer than 1048576 bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        UseDirectory(server.BaseUrl() + c.folder);
        EXPECT_EQ(Check("ERROR ACCESSING VERSION SERVER").text, ServerError(c.error));
    }
}

// A server that never answers, with a 400 ms limit: the message must mention the timeout. The
// event pump must have run at least three times while waiting, so the windows stay alive.
TEST_F(VersionCheckTest, ASilentServerTimesOutWithTheWindowsAlive) {
    UseDirectory(server.BaseUrl() + "silent/");
    const int64_t pumpsBefore = services.pump.pumps;
    const DialogRecord shown = Check("ERROR ACCESSING VERSION SERVER", 400);
    EXPECT_TRUE(shown.text.contains("timed out")) << qPrintable(shown.text);
    EXPECT_GE(services.pump.pumps - pumpsBefore, 3);
}

TEST_F(VersionCheckTest, AddressesOtherThanHttpsAreRefusedUnfetched) {
    RequestRecorder recorder;
    Svc().http = &recorder;
    server.Put("case/versions.txt", "BIVANE Direct,1.10,f.tar.gz,2026-01-01,10\n");
    // The same host and port under http, so only the scheme differs from the working address.
    const QString plain = "http://127.0.0.1:" + server.BaseUrl().section(':', 2);
    const QString addresses[] = {
        plain,
        "ftp://127.0.0.1/case/",
        "file:///tmp/case/",
        "127.0.0.1/case/",           // no scheme
        "HTTPS://127.0.0.1/case/",   // only the lower-case scheme is accepted
        "https:/127.0.0.1/case/",    // one slash short
    };
    for (const QString& address : addresses) {
        SCOPED_TRACE(qPrintable(address));
        UseDirectory(address);
        EXPECT_EQ(Check("ERROR ACCESSING VERSION SERVER").text,
                  ServerError("The download directory \"" + address +
                              "\" does not begin with https://. The version information is "
                              "only fetched over a secure connection."));
    }
    EXPECT_EQ(recorder.urls, QStringList());
    EXPECT_EQ(dialogs.statusLog, QStringList()) << "no status window for a fetch never begun";
    EXPECT_EQ(dialogs.clipboard, QString());
}

// A second server presents a certificate the fetcher was not given. The TLS check fails, and its
// reason reaches the person.
TEST_F(VersionCheckTest, AnUntrustedCertificateIsRefusedWithTheReason) {
    QTemporaryDir certificates;
    QString cert, key;
    ASSERT_TRUE(MakeSelfSignedCertificate(certificates.path(), "127.0.0.1", cert, key));
    HttpTestServer secure(cert, key);
    ASSERT_TRUE(secure.Running());
    secure.Put("case/versions.txt", "BIVANE Direct,1.10,f.tar.gz,2026-01-01,10\n");
    UseDirectory(secure.BaseUrl() + "case");  // the missing "/" is added
    const DialogRecord shown = Check("ERROR ACCESSING VERSION SERVER");
    EXPECT_TRUE(shown.text.contains("certificate")) << qPrintable(shown.text);
    EXPECT_EQ(dialogs.clipboard, QString());
}

// Lines under five fields are skipped, and the first match wins. The name matches
// case-insensitively with fields trimmed, and fields past the fifth are ignored. A name that is
// only the start of the line's name does not match.
TEST(VersionFile, FindsTheFirstMatchingLineOfFiveFieldsOrMore) {
    const QString text =
        "BIVANE Direct,1.20,a,b\n"  // too short: skipped
        "Bivane Direct, 1.10 ,bivane.tar.gz , 2026-11-02,42,extra\r\n"
        "BIVANE Direct,1.30,c,d,e\n";
    const std::optional<VersionLine> line = FindVersionLine(text, "BIVANE Direct");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->version, QString("1.10"));
    EXPECT_EQ(line->fileName, QString("bivane.tar.gz"));
    EXPECT_EQ(line->date, QString("2026-11-02"));
    EXPECT_EQ(line->size, QString("42"));
    EXPECT_FALSE(FindVersionLine(text, "BIVANE"));
}

// A fresh TestServices holds no stored directory, so the default comes back. A stored value is
// trimmed and gets a trailing slash.
TEST(VersionFile, DownloadDirectoryHasADefaultAndEndsInASlash) {
    TestServices services;
    EXPECT_EQ(DownloadDirectory(), QString::fromUtf8(kDefaultDownloadDirectory));
    services.settings.values.insert("AllApps/DownloadDirectory", " https://example.test/dl ");
    EXPECT_EQ(DownloadDirectory(), QString("https://example.test/dl/"));
}

}  // namespace
