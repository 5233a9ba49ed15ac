#pragma once
// What the load-cell calibration windows do, apart from drawing: the
// channel captions and live texts, zeroing, reading and saving calibration
// files, the points of a new calibration with their questions, and the
// rules for leaving each window. The windows forward their clicks here, so
// that all of it runs without a window as well.

#include <QString>
#include <QStringList>
#include <optional>

#include "loadcell/LoadAdc.h"

struct CalibrationWindowState {
    // The last calibration file, for both file dialogs.
    QString FileName;
    QString Folder;
    // The mass unit and the 100 g snap of the points window.
    loadADC::MassUnit Units = loadADC::MassUnit::Kilograms;
    bool SnapTo100g = false;
};

extern CalibrationWindowState CalWindow;

namespace CalibrationCommands {

// ---- The main calibration window ----

// "Channel n", with the load range when the channel is calibrated.
QString ChannelCaption(int channel);
// Makes `channel` the active one and sets up its sampling.
void SelectChannel(int channel);
// "Load =  …  N" while the active channel is calibrated; empty otherwise,
// when no reading came, or while another exchange with the controller runs
// (timers call this).
QString LiveLoadText();
// Asks, then zeroes the active channel; true when it was zeroed.
bool ForceZeroCommand();
// Reads a ".cal" file chosen by the person; true when a record was taken.
bool LoadParametersCommand();
// Saves the active channel's record to a file chosen by the person.
bool SaveParametersCommand();
// What leaving the main calibration window comes to.
enum class MainWindowLeave { Close, StayOpen, EndTheProgram };
// Leaving the main window: stores the records and allows it when the active
// channel is calibrated; otherwise asks whether to stay and calibrate or to
// end the program (the window ends it).
MainWindowLeave MainWindowMayClose();

// ---- The points window ----

// On opening: the serial question, the new record's channel, sampling.
void PointsWindowLoad();
// The unit and snap switch as last stored.
void ReadPointsWindowSettings();
void StorePointsWindowSettings();
// The live signal text: "<signal> au" CR "<load> N" (or "------" while there
// is no new slope). Empty when no reading came or another exchange runs;
// `signal` receives it.
QString LiveSignalText(std::optional<float>& signal);
// Takes a point at the typed mass and the present signal; false (after a
// message) when the mass is refused, 30 points are taken, or no reading came.
bool AddPointCommand(const QString& typedMass);
// Asks for a point's index and removes it.
void RemoveCommand();
// Asks, then removes point `index` (a double-clicked grid row).
void RemovePointAsked(int index);
void ClearDataCommand();
// The grid's rows (title row first) as the person sees them.
QList<QStringList> PointRows();
// The text the copy button puts on the clipboard.
QString CopyDataText();
// Closing: offers the new calibration when `accept` is on and the fit is
// complete; stores the unit and snap settings.
void PointsWindowUnload(bool accept);

// ---- The main window ----

// Load-cell types: the active channel is not calibrated while the
// controller is there; the person is told and the calibration window is due.
bool CalibrationNeededOnActivate();
void TellCalibrationNeeded();
// The status bar's load text; empty while another exchange runs (keep the
// text shown).
QString StatusLoadText();

}  // namespace CalibrationCommands
