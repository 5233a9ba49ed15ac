/*
 * Formats an upload's records as CSV lines in the header's column order, numbering them from 1 and
 * deriving a millimeter position from the step count.
 */
#include "sim/sc/UploadTruthLines.h"

QString UploadTruthHeader() {
    return QStringLiteral("Record,PositionSteps,PositionMm,TrueLoadN,LoadSum");
}

QStringList UploadTruthLines(const std::vector<UploadTruthRecord>& records,
                             double micronsPerStep) {
    QStringList lines;
    lines.reserve(qsizetype(records.size()));
    int index = 0;
    // PositionMm is steps × microns per step / 1000. For example, 2500 steps at 0.5 µm per step
    // gives 1.2500 mm. The index is pre-incremented, so the first record is 1.
    for (const UploadTruthRecord& r : records)
        lines += QStringList{QString::number(++index), QString::number(r.steps),
                             QString::number(r.steps * micronsPerStep / 1000, 'f', 4),
                             QString::number(r.trueLoad, 'f', 6), QString::number(r.loadSum)}
                     .join(',');
    return lines;
}
