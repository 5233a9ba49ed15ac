/*
 * Formats a tensile break as one CSV line whose ten fields follow the header's order. Each field
 * has a fixed number of decimals, so a column keeps the same precision on every line.
 */
#include "sim/sc/TensileTruthLine.h"

#include <QStringList>

#include "sim/sc/ScRig.h"

namespace {

// Fixed-point notation, so 0.000012 with 8 decimals prints as 0.00001200, never in exponent form.
QString Decimals(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

}  // namespace

QString TensileTruthHeader() {
    return QStringLiteral(
        "Specimen,TotalLoadN,GlassLoadN,StressMPa,Strain,InertStrengthMPa,MoveSeconds,"
        "ExtensionMicrons,TruePositionSteps,ClockSeconds");
}

// Specimen and true position print as integers; the loads keep 5 decimals, strain 8, and the rest
// 3.
QString TensileTruthLine(const TensileBreak& b) {
    return QStringList{QString::number(b.specimen),
                       Decimals(b.totalLoad, 5),
                       Decimals(b.glassLoad, 5),
                       Decimals(b.stress, 3),
                       Decimals(b.strain, 8),
                       Decimals(b.inertStrength, 3),
                       Decimals(b.moveSeconds, 3),
                       Decimals(b.extension, 3),
                       QString::number(b.truePosition),
                       Decimals(b.seconds, 3)}
        .join(',');
}
