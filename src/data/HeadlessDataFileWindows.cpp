/*
 * Serves an export request by exporting the whole datasheet with commas.
 */
#include "data/HeadlessDataFileWindows.h"

#include "data/Export.h"

void HeadlessDataFileWindows::ExportRequested() {
    ExportGrid(ExportSource::WholeDatasheet, QStringLiteral(","), true, false, true);
}
