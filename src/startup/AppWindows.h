#pragma once
// What start-up and shut-down need of the windows, so that they run the same
// with real windows, with the console front end and in tests.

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
    // synchronized (`Motor.ZeroValid`) or not at all.
    virtual void ShowZeroWindow() = 0;
    // Shows the hardware window modally in its printer-port selection role:
    // its OK chooses LPTnum, its Cancel with no port ends the program.
    virtual void ShowHardwareWindow() = 0;
};
