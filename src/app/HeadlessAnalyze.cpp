/*
 * Runs --analyze without apparatus or windows. It reads one snapshot of the data file, parses it,
 * fits each group, and prints the result table, notes, fatigue lines and left-out rows to standard
 * output. It then writes the JSON and the PDF report when asked. Every failure goes to standard
 * error and ends with kRunFailedToStart. The text is printed before either file is written, so it
 * appears even when a write fails.
 */
#include "app/HeadlessAnalyze.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "analysis/ResultTable.h"
#include "analysis/StrengthJson.h"
#include "analysis/StrengthReport.h"
#include "app/AnalyzeGrouping.h"
#include "app/HeadlessAutoRun.h"

namespace {

int AnalyzeRefused(const QString& why) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return kRunFailedToStart;
}

// The table as aligned text: every column as wide as its widest cell, two
// spaces between columns (cells hold at most single spaces).
QString AlignedTable(const QStringList& header, const std::vector<QStringList>& rows) {
    // There is one width per header column, and measure indexes it by each row's cells, so no row
    // may have more cells than the header.
    std::vector<qsizetype> widths(header.size(), 0);
    auto measure = [&](const QStringList& cells) {
        for (qsizetype c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], cells[c].size());
    };
    measure(header);
    for (const QStringList& row : rows) measure(row);
    auto line = [&](const QStringList& cells) {
        QString text;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            // The first column is left-aligned and the rest right-aligned: with widths 5 and 4,
            // the cells "a" and "12" become "a      12".
            const QString padded = c == 0 ? cells[c].leftJustified(widths[c])
                                          : cells[c].rightJustified(widths[c]);
            text += (c ? "  " : "") + padded;
        }
        return text + '\n';
    };
    QString text = line(header);
    for (const QStringList& row : rows) text += line(row);
    return text;
}

// The report needs fonts and so a GUI application; the offscreen platform
// gives them without a display. Without a report nothing of the GUI starts.
std::unique_ptr<QCoreApplication> MakeAnalyzeApplication(bool report, int& argc, char** argv) {
    if (!report)
        return std::make_unique<QCoreApplication>(argc, argv);
    // Set before the QGuiApplication is constructed, because Qt chooses the platform plugin then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

bool WriteJsonFile(const QString& path, const QByteArray& json, QString* error) {
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves any earlier
    // file untouched.
    if (file.open(QIODevice::WriteOnly) && file.write(json) == json.size() && file.commit())
        return true;
    *error = "The JSON " + path + " could not be written: " + file.errorString();
    return false;
}

bool AnyGroupFitted(const Analysis::StrengthAnalysis& analysis) {
    return std::any_of(analysis.groups.begin(), analysis.groups.end(),
                       [](const Analysis::GroupResult& g) { return g.weibull.fit.has_value(); });
}

}  // namespace

int RunAnalyze(ProgramKind kind, const CommandLine& line, int argc, char** argv) {
    const auto app = MakeAnalyzeApplication(!line.reportFile.isEmpty(), argc, argv);
    QString error;
    // The snapshot holds the bytes, path and SHA-256 from a single read, so the parse, the printed
    // hash, the JSON and the report all describe the same content.
    const auto snapshot = Analysis::TakeSnapshot(line.analyzeFile, &error);
    if (!snapshot)
        return AnalyzeRefused("Cannot analyse " + line.analyzeFile + ": " + error);
    const auto data = Analysis::ParseStrengthData(snapshot->bytes, &error);
    if (!data)
        return AnalyzeRefused("Cannot analyse " + line.analyzeFile + ": " + error);

    Analysis::AnalysisOptions options;
    // Dereferenced unchecked: CombinationError has already refused a --group that this cannot map.
    options.grouping = *AnalyzeGroupingOf(line.analyzeGroup);
    options.confidence = line.analyzeConfidence;
    const Analysis::StrengthAnalysis analysis = Analysis::AnalyseStrength(*data, options);

    QString out = "Strength analysis of " + snapshot->path + " (SHA-256 " + snapshot->sha256 +
                  ")\n\n" +
                  AlignedTable(Analysis::ResultColumns(analysis), Analysis::ResultRows(analysis));
    for (const QString& note : Analysis::ResultNotes(analysis)) out += note + '\n';
    out += "\nFatigue:\n";
    for (const QString& fatigue : Analysis::FatigueLines(analysis)) out += fatigue + '\n';
    for (const Analysis::ExcludedRow& row : analysis.excluded)
        out += QString("Row %1 left out: %2\n").arg(row.line).arg(row.reason);
    std::fputs(out.toUtf8().constData(), stdout);
    // Flushed so that the analysis is out before any later error goes to standard error.
    std::fflush(stdout);

    if (!line.jsonFile.isEmpty() &&
        !WriteJsonFile(line.jsonFile, Analysis::StrengthJson(*snapshot, *data, analysis), &error))
        return AnalyzeRefused(error);
    if (!line.reportFile.isEmpty()) {
        const Analysis::ReportSource source{&*snapshot, &*data, &analysis, ProgramTypeName(kind),
                                            BuiltVersion()};
        if (!Analysis::WriteStrengthReport(line.reportFile, source, &error))
            return AnalyzeRefused(error);
    }
    // Checked last, so a file where no group fits still prints its table and writes the requested
    // JSON and report before ending with the failure status.
    if (!AnyGroupFitted(analysis))
        return AnalyzeRefused("No group of " + line.analyzeFile + " could be fitted");
    return 0;
}
