#include "tension/HeadlessLoadTimePlots.h"

#include "params/Parameters.h"
#include "seams/Services.h"
#include "tension/LoadTimeFiles.h"
#include "tension/TensionAnalysis.h"

void HeadlessLoadTimePlots::ShowLoadTimePlots() {
    const QString& identifier = TensionResult.identifier;
    if (!Param.SaveLoadTimeData || identifier.isEmpty())
        return;
    const QString folder = LoadTimeFolder();
    if (folder.isEmpty()) {
        MsgBox("No data file is open, so the load/time data of " + identifier +
                   " has not been saved.",
               Mb::Exclamation, "LOAD/TIME FILES NOT SAVED");
        return;
    }
    SaveLoadTimeData(LoadTimeFileBase(folder, identifier), LT_Data_String());
}
