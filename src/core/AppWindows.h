#pragma once
// What start-up and shut-down need of the windows, so that they run the same
// with real windows, with the console front end and in tests; and what the
// data file module needs of them.

class AppWindows {
public:
    virtual ~AppWindows() = default;
    virtual void ShowSplash() = 0;
    virtual void UnloadSplash() = 0;
    // Loads frmMain without showing it (its load handler runs).
    virtual void LoadMainWindow() = 0;
    virtual void ShowMainWindow() = 0;
    // Refreshes the main window's position label from the motor position.
    virtual void ShowPosition() = 0;
    // Brings the main window's controls in line with the loaded parameters:
    // the Noisy check mark, the experiment and preload options, the text boxes.
    virtual void FillMainWindowFields() = 0;
    // The main window's "Open data file" command.
    virtual void OpenDataFileCommand() = 0;
    // Shows the zero window modally; the user leaves it with the position
    // synchronized (`ZeroValid`) or not at all.
    virtual void ShowZeroWindow() = 0;
    // Shows the hardware window modally in its printer-port selection role:
    // its OK chooses LPTnum, its Cancel with no port ends the program.
    virtual void ShowHardwareWindow() = 0;
};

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
