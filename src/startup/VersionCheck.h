#pragma once
// "Check for newer version": fetches the maker's version file and tells the
// person whether a newer version of this program exists.
//
// The version file holds one product per line, comma-separated:
//   type name, latest version, download file name, release date, size in bytes
// The download directory is the setting "DownloadDirectory" of "AllApps"
// (kDefaultDownloadDirectory when unset); the version file is
// "versions.txt" in it.

#include <QString>
#include <optional>

inline constexpr char kDefaultDownloadDirectory[] = "https://www.korvane.com/downloads/";
inline constexpr char kSupportLine[] =
    "Please contact Korvane support at support@korvane.com for help, or try again later.";

struct VersionLine {
    QString type;
    QString version;
    QString fileName;
    QString date;
    QString size;
};

// The first line of `text` with at least five fields whose type matches
// `programType` without regard to case.
std::optional<VersionLine> FindVersionLine(const QString& text, const QString& programType);

// The download directory, always ending in "/".
QString DownloadDirectory();

// Runs the check and reports through one message box. A download directory
// that does not begin with "https://" is refused without fetching anything.
// `timeoutMs` bounds the whole transfer.
void CheckNewVersion(int timeoutMs = 20000);
