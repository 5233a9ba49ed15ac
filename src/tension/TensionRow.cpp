// The datasheet row of an analysed tension run.

#include "mechanics/Fiber.h"
#include "params/NumberText.h"
#include "params/Parameters.h"
#include "params/Utilities.h"
#include "tension/TensionAnalysis.h"

namespace {

// Codes of Param.ExptType and Param.PreloadType as this row reads them. An ExptType outside 0 to 2
// falls through to the preload text.
enum TensionRowExperiment { kRowSpeed = 0, kRowStressRate = 1, kRowStrainRate = 2 };
enum TensionRowPreload { kRowPreloadLoad = 1, kRowPreloadStress = 2, kRowPreloadStrain = 3 };

// What the test asked for, with its unit; a static test names its preload.
QString NominalRateText() {
    switch (Param.ExptType) {
        case kRowSpeed:
            return NumberText(Param.ExptSpeed) + QString::fromUtf8(" µm/s");
        case kRowStressRate:
            return FloatText(Param.ExptStressRate) + " MPa/s";
        case kRowStrainRate:
            return FloatText(Param.ExptStrainRate) + " %/min";
        default:
            break;
    }
    switch (Param.PreloadType) {
        case kRowPreloadStrain:
            return NumberText(Param.PreloadStrain) + " %";
        case kRowPreloadStress:
            return NumberText(Param.PreloadStress) + " MPa";
        case kRowPreloadLoad:
            return NumberText(Param.PreloadLoad) + " N";
        // A PreloadType outside 1 to 3 leaves this cell empty.
        default:
            return QString();
    }
}

QString DateText(const QDateTime& when) {
    return when.toString(QStringLiteral("yy/MM/dd"));
}

QString TimeText(const QDateTime& when) {
    return when.toString(QStringLiteral("HH:mm:ss"));
}

// The apparent strain of the machine's extension against the fiber's own
// strain at the break: the compliance the run really had.
QString ExtensionText(double breakStrainPct) {
    const double extension = TensionResult.extensionAtBreakMm;
    // The extension is in mm, and so is the gauge length. Example: 2.5 mm over 500 mm is 0.5 %.
    // Against a break strain of 5 %, the ratio printed is 0.10.
    const double apparentStrainPct = extension * 100 / double(Param.GaugeLength);
    return FormatFixed(extension, 1, 1) + "mm/" +
           FormatFixed(apparentStrainPct / breakStrainPct, 2, 2);
}

QString ParameterText(double breakStrainPct) {
    const TensionResultGlobals& r = TensionResult;
    const QStringList parts = {
        FormatFixed(Param.FiberDiameter, 2, -2),
        FormatFixed(double(Param.GaugeLength), 1, -1),
        FormatFixed(Param.CoatingEA, 2, -2),
        FormatFixed(Param.Modulus, 2, -2),
        FormatFixed(Param.ModulusA, 2, -4),
        FormatFixed(r.preloadLoad, 2, -2) + "N/" + FormatFixed(r.preloadSpeed, 1, -2),
        DateText(r.startTime),
        TimeText(r.startTime),
        ExtensionText(breakStrainPct)};
    // All nine settings go into one cell, separated by single spaces.
    return parts.join(' ');
}

QString RateText(double value) {
    return FormatFixed(value, -5, 5);
}

QString ErrorText(double error, double rate) {
    return FormatLike(error, rate, -5, 5);
}

}  // namespace

// Returns the cells in the datasheet's column order. Stress comes from the peak load, and strain
// from that stress. That strain is also the break strain used in the compliance ratio. The empty
// cell keeps the column after it in place.
QStringList TensionResultRow() {
    const TensionResultGlobals& r = TensionResult;
    const double stress = Load2Stress(r.pmax);
    const double strain = Stress2Strain(stress);
    // The record's maximum must be a valid index into its time samples.
    const double timeOfMaximum = r.record.time[size_t(r.record.maximum)];
    return {QString::number(Param.SpecimenCount),
            FormatFixed(FiberLoad2Total(r.pmax), 2, 2),
            FormatFixed(r.pmax, 2, 2),
            FormatFixed(stress, -5, 5),
            FormatFixed(strain, -5, 5),
            NominalRateText(),
            RateText(r.rates.speed),
            ErrorText(r.rates.speedError, r.rates.speed),
            RateText(r.rates.strainRate),
            ErrorText(r.rates.strainRateError, r.rates.strainRate),
            RateText(r.rates.stressRate),
            ErrorText(r.rates.stressRateError, r.rates.stressRate),
            FormatFixed(timeOfMaximum, -2, 2),
            DateText(r.breakTime),
            TimeText(r.breakTime),
            QString(),
            ParameterText(strain)};
}
