/*
 * In a run without windows, this saves the tensile load/time data beside the data file when that
 * option is on and the result has an identifier.
 */
#include "tension/HeadlessLoadTimePlots.h"

#include "params/Parameters.h"
#include "tension/LoadTimeFiles.h"
#include "tension/TensionAnalysis.h"

void HeadlessLoadTimePlots::ShowLoadTimePlots() {
    const QString& identifier = TensionResult.identifier;
    if (!Param.SaveLoadTimeData || identifier.isEmpty())
        return;
    SaveResultDataBesideDataFile(identifier, LT_Data_String());
}
