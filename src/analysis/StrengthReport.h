#pragma once
// The strength report: a PDF (A4, numbered pages, selectable text) naming the
// data file it came from (path, size, last row, SHA-256 of the bytes
// analysed), the test conditions, the per-group table, the Weibull and
// fatigue plots, the fatigue result and the excluded rows.

#include <QString>

#include "analysis/StrengthAnalysis.h"
#include "analysis/StrengthData.h"

namespace Analysis {

struct ReportSource {
    const FileSnapshot* snapshot = nullptr;  // null: rows not from a file (the datasheet alone)
    const StrengthData* data = nullptr;
    const StrengthAnalysis* analysis = nullptr;
    QString programName;     // "BIVANE Direct"
    QString programVersion;
};

// Writes the PDF to `path`; false with `error` set when it cannot be written
// (nothing is left half-written under that name).
bool WriteStrengthReport(const QString& path, const ReportSource& source, QString* error);

}  // namespace Analysis
