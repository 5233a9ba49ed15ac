#include "data/DatasheetView.h"

#include "data/DataGlobals.h"
#include "data/Export.h"

void DatasheetView::ShowExportWindow() {
    ExportGrid(ExportSource::WholeDatasheet, QStringLiteral(","), true, false, true);
}

DatasheetView& DataView() {
    static DatasheetView defaults;  // holds no state: the default behaviour only
    DatasheetView* view = Data.grdResults.View();
    return view ? *view : defaults;
}
