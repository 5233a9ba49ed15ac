#pragma once
// The rows of a data file as the strength analysis sees them: one snapshot
// of the file's bytes (hashed and parsed once, so a file a running test is
// appending to gives one consistent picture), the layout told by its header,
// and per row the failure stress and strain, the set rate and the comment.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace Analysis {

// What the set rate of a row is; it decides how the fatigue slope turns
// into n_d (a constant-speed bend test: 1/slope + 1; every other rate:
// 1/slope - 1).
enum class RateKind { None, BendSpeed, TensionSpeed, StressRate, StrainRate };

struct StrengthRow {
    int line = 0;                 // the row's number (column "N"), as in the datasheet
    int fileLine = 0;             // its line in the file, from 1 (the header is line 1)
    std::optional<double> stress; // "s (MPa)"; missing when the cell is no number
    std::optional<double> strain; // "e (%)"
    std::optional<double> setRate;   // the test's set rate (kind below), missing for a static test
    RateKind rateKind = RateKind::None;
    QString setRateText;          // as shown, with its unit ("100 µm/s", "50 MPa/s")
    std::optional<double> effectiveRate; // "s. nom" (bend) or "s. (MPa/s)" (tension)
    QString comment;
    QString date, time;
    QString parameters;           // the last column as written ("df dc zo ga Eo Ea go/v start")
    QString why;                  // non-empty: the row cannot take part (a text in a number column...)
};

enum class FileLayout { Bend, ProofBend, Tension };

struct StrengthData {
    FileLayout layout = FileLayout::Bend;
    std::vector<StrengthRow> rows;  // data rows in file order (comment and empty lines left out)
};

// The file as it was when read: its path, size, time, hash and last row.
struct FileSnapshot {
    QString path;           // absolute
    QByteArray bytes;
    qint64 size = 0;
    QDateTime modified;
    QString sha256;         // lower-case hex of `bytes`
    QString lastRow;        // the last data line as text (without CR LF)
};

// Reads the whole file once; an empty optional with `error` set when it cannot be read.
std::optional<FileSnapshot> TakeSnapshot(const QString& path, QString* error);
// The rows of a snapshot (or of any bytes in the data file's format); an
// empty optional with `error` set when the header is not that of a bend or
// tension datasheet, or there is no data row.
std::optional<StrengthData> ParseStrengthData(const QByteArray& bytes, QString* error);

}  // namespace Analysis
