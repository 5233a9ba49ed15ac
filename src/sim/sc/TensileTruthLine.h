#pragma once
// The tensile rig's account of a break, one CSV line in the truth file (the
// same file, line ends and header rule as the bend rigs', BreakTruthFile.h):
//
//   Specimen,TotalLoadN,GlassLoadN,StressMPa,Strain,InertStrengthMPa,
//   MoveSeconds,ExtensionMicrons,TruePositionSteps,ClockSeconds
//
// TotalLoadN is what the specimen carried (glass and coating), GlassLoadN
// the glass's share; StressMPa = GlassLoadN / the glass's area; Strain is the
// fiber's own, ExtensionMicrons / the gauge length, through the rig's
// nonlinear modulus; MoveSeconds counts from the start of the move that was
// running.

#include <QString>

struct TensileBreak;

QString TensileTruthHeader();
QString TensileTruthLine(const TensileBreak& b);
