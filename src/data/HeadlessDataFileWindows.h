#pragma once
// The data file's windows where there are none to show (a headless run, the
// logic tests): names and numbers are not shown anywhere, and a requested
// export writes the whole datasheet to a file the person names, as the
// export window would with its defaults.

#include "data/DataFileWindows.h"

class HeadlessDataFileWindows : public DataFileWindows {
public:
    void DataFileChanged() override {}
    void SpecimenCountChanged() override {}
    void ExportRequested() override;
};
