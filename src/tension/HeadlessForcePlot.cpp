/*
 * In a run without windows, this saves the strip pull's record beside the data file, but only in
 * the Mavek type, only when load/time data saving is on, and only when the result has an
 * identifier.
 */
#include "tension/HeadlessForcePlot.h"

#include "params/Parameters.h"
#include "program/ProgramGlobals.h"
#include "tension/LoadTimeFiles.h"
#include "tension/StripAnalysis.h"

void HeadlessForcePlot::ShowForcePlot() {
    const QString& identifier = StripResult.identifier;
    if (!Prog.MavekType || !Param.SaveLoadTimeData || identifier.isEmpty())
        return;
    SaveResultDataBesideDataFile(identifier, StripResult.record.text);
}
