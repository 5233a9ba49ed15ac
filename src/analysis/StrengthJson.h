#pragma once
// Every figure of an analysis as JSON, for other tools: numbers as numbers,
// and a figure that cannot be computed as null with its reason beside it
// (the key followed by "_reason").

#include <QByteArray>

#include "analysis/StrengthAnalysis.h"
#include "analysis/StrengthData.h"

namespace Analysis {

QByteArray StrengthJson(const FileSnapshot& snapshot, const StrengthData& data,
                        const StrengthAnalysis& analysis);

}  // namespace Analysis
