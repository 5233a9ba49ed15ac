#include "data/DatasheetView.h"

#include "data/DataFileWindows.h"
#include "data/DataGlobals.h"

namespace {

// No window at all: nothing to show, and no export window to open.
class NoDataFileWindows : public DataFileWindows {
public:
    void DataFileChanged() override {}
    void SpecimenCountChanged() override {}
    void ExportRequested() override {}
};

}  // namespace

DatasheetView& DataView() {
    static DatasheetView defaults;  // holds no state: the default behaviour only
    DatasheetView* view = Data.grdResults.View();
    return view ? *view : defaults;
}

DataFileWindows& DataWindows() {
    static NoDataFileWindows none;  // holds no state
    return Data.Windows ? *Data.Windows : none;
}
