#pragma once
// The strip and pullout rig's account of a force-versus-position upload, a
// block of CSV lines in the truth file (the same file and line ends as the
// breaks', BreakTruthFile.h). Every upload starts its block with the header
//
//   Record,PositionSteps,PositionMm,TrueLoadN,LoadSum
//
// then one line per record in the order the records went up, Record
// counting from 1. PositionSteps is the controller's step counter since the
// start of the pull as the record was taken, PositionMm the same on the
// rig's true scale; TrueLoadN is the force the rig really had on its load
// train then, LoadSum the converter sum the record carried (the uploaded
// value before the program divides and calibrates it).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct UploadTruthRecord {
    int32_t steps = 0;
    double trueLoad = 0;  // N
    int32_t loadSum = 0;
};

QString UploadTruthHeader();
QStringList UploadTruthLines(const std::vector<UploadTruthRecord>& records,
                             double micronsPerStep);
