// The analysed load-time record as text, for the clipboard and the saved
// load-time data.

#include "params/NumberText.h"
#include "tension/TensionAnalysis.h"

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QString RecordLine(const AnalysedRecord& r, size_t k) {
    const QChar tab = QLatin1Char('\t');
    return QString::number(r.position[k]) + tab + NumberText(r.time[k]) + tab +
           NumberText(r.load[k]) + tab + NumberText(r.stress[k]) + tab + NumberText(r.strain[k]) +
           tab + NumberText(r.speed[k]) + kLineEnd;
}

}  // namespace

QString LT_Data_String() {
    const AnalysedRecord& r = TensionResult.record;
    QString text =
        QString::fromUtf8(
            "position (µm)\ttime (s)\tload (N)\tstress (MPa)\tstrain (%)\tspeed (µm/s)") +
        kLineEnd;
    // The analysed part of the curve stands apart as a block.
    for (int k = 0; k < r.count; ++k) {
        if (k == r.first)
            text += kLineEnd;
        text += RecordLine(r, size_t(k));
        if (k == r.maximum)
            text += kLineEnd;
    }
    return text;
}
