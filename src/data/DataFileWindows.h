#pragma once
// The data file module reports what happened to the data file; what the
// windows show for it, and whether the export window opens, is theirs to
// decide. Attached as Data.Windows; a headless version exports to a file.
class DataFileWindows {
public:
    virtual ~DataFileWindows() = default;
    // The current data file (Param.DataFileName) was opened, refused or
    // replaced by a save-as: show its name.
    virtual void DataFileChanged() = 0;
    // Param.SpecimenCount was set from the file's rows.
    virtual void SpecimenCountChanged() = 0;
    // A result could not be written and the person asked to export the
    // datasheet now.
    virtual void ExportRequested() = 0;
};
