#include "startup/VersionCheck.h"

#include <QStringList>

#include "seams/HttpFetcher.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "program/Settings.h"

namespace {

// The number of comma-separated fields a line needs: type, version, file name, date and size.
constexpr int kFieldCount = 5;

void Report(const QString& title, const QString& text) {
    Go(text, {QStringLiteral("&OK")}, Mb::Exclamation, title);
}

// Fetches the version file; the error text is empty on success.
QString FetchVersionFile(const QString& url, int timeoutMs, QString& text) {
    HttpRequest request;
    request.url = url;
    request.timeoutMs = timeoutMs;
    // The wait pumps window events, so the status box is drawn and the UI still responds during
    // the transfer.
    request.whileWaiting = [] { DoEvents(); };
    Svc().dialogs->ShowStatus("Checking for a newer version of " + Prog.ProgramType + " ...",
                              QStringLiteral("CHECK FOR NEWER VERSION"), false, QString());
    const HttpReply reply = Svc().http->Get(request);
    // The status box is closed before any result is checked, so it closes whether the request
    // failed or not.
    Svc().dialogs->StatusDone();
    if (!reply.error.isEmpty())
        return reply.error;
    text = QString::fromUtf8(reply.body);
    // The server's page for a missing file, whatever status it came with.
    if (reply.status == 404 || text.contains(QLatin1String("not found")))
        return QStringLiteral("File not found");
    // Any other error page is no version file either.
    if (reply.status >= 400)
        return QStringLiteral("The server answered with HTTP status %1.").arg(reply.status);
    return QString();
}

// The version file names the address the person is told to download from, so
// it is only fetched where nobody on the way can read or change it.
QString InsecureAddressError(const QString& directory) {
    if (directory.startsWith(QLatin1String("https://")))
        return QString();
    return "The download directory \"" + directory +
           "\" does not begin with https://. The version information is only fetched over a "
           "secure connection.";
}

void ReportVersion(const VersionLine& latest) {
    const QString& running = Prog.VersionString;
    // The versions are compared as plain strings, character by character, with no attempt to read
    // them as numbers.
    const int order = QString::compare(running, latest.version, Qt::CaseSensitive);
    if (order == 0) {
        Report("RUNNING LATEST VERSION",
               "You have the latest version of " + Prog.ProgramType + ".");
        return;
    }
    if (order > 0) {
        Report("RUNNING NEWER THAN NEW VERSION !",
               "The version of " + Prog.ProgramType + " that you are running (" + running + ") " +
                   "is newer than the \"latest\" version (" + latest.version + ") !");
        return;
    }
    const QString address = DownloadDirectory() + latest.fileName;
    // The clipboard is cleared first, and then the address is placed on it.
    Svc().dialogs->SetClipboardText(QString());
    Svc().dialogs->SetClipboardText(address);
    Report("NEWER VERSION AVAILABLE",
           "A newer version of " + Prog.ProgramType + " exists. " + "Version " + latest.version +
               " dated " + latest.date + ", " + latest.size + " bytes, can be downloaded at:\r\r" +
               address + "\r\rFor your convenience, this URL has been copied to the clipboard.");
}

}  // namespace

std::optional<VersionLine> FindVersionLine(const QString& text, const QString& programType) {
    const QString wanted = programType.toUpper();
    // A file with "\r\n" line endings leaves a '\r' on the last field; trimmed() removes it.
    // Fields past the fifth are ignored.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(','));
        // With programType "xyz", the line " XYZ , 2.1,f.zip,d,10" matches, because the type is
        // trimmed and upper-cased before it is compared.
        if (fields.size() < kFieldCount || fields[0].trimmed().toUpper() != wanted)
            continue;
        return VersionLine{fields[0].trimmed(), fields[1].trimmed(), fields[2].trimmed(),
                           fields[3].trimmed(), fields[4].trimmed()};
    }
    return std::nullopt;
}

QString DownloadDirectory() {
    // The first argument, false, reads the shared "AllApps" settings, not this program's own
    // section.
    QString directory =
        GetSettingValue(false, "DownloadDirectory", QString::fromUtf8(kDefaultDownloadDirectory))
            .trimmed();
    // A setting that is blank or only whitespace falls back to the default directory.
    if (directory.isEmpty())
        directory = QString::fromUtf8(kDefaultDownloadDirectory);
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return directory;
}

void CheckNewVersion(int timeoutMs) {
    const QString directory = DownloadDirectory();
    QString text;
    QString error = InsecureAddressError(directory);
    if (error.isEmpty())
        error = FetchVersionFile(directory + "versions.txt", timeoutMs, text);
    if (!error.isEmpty()) {
        Report("ERROR ACCESSING VERSION SERVER",
               "An error occurred while attempting to obtain version information:\r\r" + error +
                   "\r\r" + QString::fromUtf8(kSupportLine));
        return;
    }
    // A file of nothing but blank lines holds no more than an empty one.
    if (text.trimmed().isEmpty()) {
        Report("EMPTY VERSION FILE",
               "The version information file was empty.\r\r" + QString::fromUtf8(kSupportLine));
        return;
    }
    const std::optional<VersionLine> latest = FindVersionLine(text, Prog.ProgramType);
    if (!latest) {
        // A file with no line for this program is reported under this title, with a message saying
        // no information was found.
        Report("NEWER VERSION AVAILABLE", "No information on the latest version was found.");
        return;
    }
    ReportVersion(*latest);
}
