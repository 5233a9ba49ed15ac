// The datasheet row of an analysed strip or pullout pull.

#include "params/NumberText.h"
#include "params/Parameters.h"
#include "params/Utilities.h"
#include "tension/StripAnalysis.h"

// Each entry is one datasheet column in layout order; the pull speed appears twice, in µm/s and,
// times 0.06, in mm/min, so 100 µm/s gives 6.00 mm/min.
QStringList StripResultRow() {
    const StripResultGlobals& r = StripResult;
    // A 10 to 90 percent window over a 0.5 N threshold reads "[10-90]% 0.50N".
    const QString window = "[" + QString::number(Param.StartAnalysisPct) + "-" +
                           QString::number(Param.StopAnalysisPct) + "]% " +
                           FormatFixed(Param.ThresholdForce, 2, 2) + "N";
    return {QString::number(Param.SpecimenCount),
            FormatFixed(r.statistics.peak, 2, 2),
            FormatFixed(r.statistics.mean, 2, 2),
            FormatFixed(r.statistics.stdDev, 2, 2),
            FormatFixed(Param.ExptSpeed, -1, 1),
            FormatFixed(Param.ExptSpeed * 0.06, -2, 2),
            FloatText(Param.PullLength),
            r.endTime.toString(QStringLiteral("yy/MM/dd")),
            r.endTime.toString(QStringLiteral("HH:mm:ss")),
            QString(),
            window};
}
