/*
 * Carries out the calibration windows' commands on the shared load-cell state. Each function asks
 * its questions through MsgBox or the dialog service, then passes the work to the loadADC
 * functions, which change LoadCell's records and points and Param.ADchannel. CalWindow holds the
 * last file name and folder for both file dialogs, and the points window's unit and snap switch,
 * which are read from and stored to the settings. Texts that timers ask for first check whether
 * the port is busy and return empty text then, so the caller keeps what it already shows.
 */
#include "loadcell/CalibrationCommands.h"

#include <QFileInfo>

#include "hw/Drive.h"
#include "hw/LoadCellPort.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "params/NumberFormat.h"
#include "params/NumberText.h"
#include "params/Parameters.h"
#include "program/Settings.h"
#include "params/Utilities.h"

// Shared by the two file commands and the points window; the file name and folder stay empty until
// a file is chosen.
CalibrationWindowState CalWindow;

namespace CalibrationCommands {

namespace {

using namespace loadADC;

// Description and pattern pairs separated by bars, passed unchanged to the dialog service.
const QString kCalFilter = "Calibration files (*.cal)|*.cal|All files (*.*)|*.*";
// The signals between which the converter reads reliably.
constexpr float kLowestUsableSignal = 200;
// With kLowestUsableSignal, these are the bounds ChannelCaption turns into the channel's load
// range.
constexpr float kHighestUsableSignal = 4000;

// Both dialogs open at the last file chosen, so a save lands in the folder a load came from.
FileDialogRequest CalFileRequest(const QString& title) {
    FileDialogRequest request;
    request.title = title;
    request.fileName = CalWindow.FileName;
    request.directory = CalWindow.Folder;
    request.filter = kCalFilter;
    return request;
}

// Runs before the file is read or written, so the name is kept even when that later fails.
void RememberFile(const QString& path) {
    const QFileInfo info(path);
    CalWindow.FileName = info.fileName();
    CalWindow.Folder = info.absolutePath();
}

// The largest mass that may be typed, in the unit it is typed in.
double HeaviestTyped(MassUnit unit, bool snap) {
    if (snap || unit == MassUnit::Grams)
        return 500000;
    return unit == MassUnit::Pounds ? 1100 : 500;
}

// Chosen by the same rule as HeaviestTyped, so the refusal message names the unit the limit is in.
QString UnitName(MassUnit unit, bool snap) {
    if (snap || unit == MassUnit::Grams)
        return "g";
    return unit == MassUnit::Pounds ? "lb" : "kg";
}

// Another exchange with the controller is under way: a timer's reading waits.
bool ControllerBusy() {
    const LoadCellPort* port = TheLoadCellPort();
    return port && port->Busy();
}

bool ControllerFound() {
    const LoadCellPort* port = TheLoadCellPort();
    return port && port->Found();
}

// Trims the padding that PointRows gives each cell, and quotes a cell with an inner space: "  Load
// (N)  " becomes "Load (N)" in quotes.
QString CopyCell(const QString& cell) {
    const QString trimmed = cell.trimmed();
    return trimmed.contains(' ') ? "\"" + trimmed + "\"" : trimmed;
}

}  // namespace

// ---- The main calibration window ----

QString ChannelCaption(int channel) {
    // Example: with m = 2 au/N, c = 0 and zero 0, Signal2Load gives 200/2 = 100 N and 4000/2 =
    // 2000 N, shown as "range  100.00 to 2000.00 N".
    QString caption = "Channel " + QString::number(channel);
    if (IsCalibrated(LoadCell.Records[size_t(channel)]))
        caption += ": range  " + FormatNumber(Signal2Load(kLowestUsableSignal, channel), "0.00") +
                   " to " + FormatNumber(Signal2Load(kHighestUsableSignal, channel), "0.00") + " N";
    return caption;
}

// The new channel samples at the largest count per reading.
void SelectChannel(int channel) {
    Param.ADchannel = int16_t(channel);
    ConfigureLoadSampling(channel, kMaxSamplesPerReading);
}

QString LiveLoadText() {
    if (!IsCalibrated(ActiveRecord()) || ControllerBusy())
        return QString();
    const std::optional<float> load = ReadLoad();
    if (!load)
        return QString();
    return "Load =  " + FormatFixed(*load, 5, 2) + " N";
}

// The second button (No) is the default, so pressing Enter keeps the calibration.
bool ForceZeroCommand() {
    if (MsgBox("Are you sure you want to change the calibration?",
               Mb::YesNo | Mb::Question | Mb::DefaultButton2, QString()) != Mb::Yes)
        return false;
    return ForceZero();
}

// The record replaces the one for the channel named in the file, not the active one, and that
// channel becomes active. A record that reads correctly but is not calibrated is dropped without a
// message.
bool LoadParametersCommand() {
    FileDialogRequest request = CalFileRequest("READ CALIBRATION PARAMETERS FROM FILE");
    request.mustExist = true;
    const QString path = Svc().dialogs->OpenFileName(request);
    if (path.isEmpty()) {
        MsgBox("Cancelled - no changes made");
        return false;
    }
    RememberFile(path);
    CalibrationRecord record;
    if (ReadCalibrationFile(path, record) != CalFileResult::Ok) {
        MsgBox("Invalid calibration information - no changes made", Mb::Exclamation);
        return false;
    }
    if (!IsCalibrated(record))
        return false;
    LoadCell.Records[size_t(record.channel)] = record;
    Param.ADchannel = record.channel;
    return true;
}

// Cancelling the dialog returns false with no message. WriteCalibrationFile returns an error text,
// or nothing on success.
bool SaveParametersCommand() {
    if (!IsCalibrated(ActiveRecord())) {
        MsgBox("The load cell is not calibrated - can not save calibration parameters",
               Mb::Exclamation);
        return false;
    }
    const QString path = Svc().dialogs->SaveFileName(CalFileRequest("SAVE CALIBRATION PARAMETERS"));
    if (path.isEmpty())
        return false;
    RememberFile(path);
    if (const std::optional<QString> error = WriteCalibrationFile(path, ActiveRecord())) {
        MsgBox("The calibration parameters could not be saved to\r" + path + "\r\r" + *error,
               Mb::Exclamation, "SAVE CALIBRATION PARAMETERS");
        return false;
    }
    return true;
}

// All channels' records go to the settings only on this path, when the window closes with the
// active channel calibrated.
MainWindowLeave MainWindowMayClose() {
    if (IsCalibrated(ActiveRecord())) {
        StoreCalibrations();
        return MainWindowLeave::Close;
    }
    const int answer = MsgBox(
        "The load cell is not calibrated - the program can not continue until this is done.\r"
        "Click Yes to continue to perform a calibration.\r"
        "Click No to end the program.",
        Mb::YesNo | Mb::Critical, "LOAD CELL NOT CALIBRATED");
    return answer == Mb::Yes ? MainWindowLeave::StayOpen : MainWindowLeave::EndTheProgram;
}

// ---- The points window ----

void PointsWindowLoad() {
    const CalibrationRecord& active = ActiveRecord();
    if (!active.serial.isEmpty() &&
        MsgBox("Do you want to use the same load cell serial number?", Mb::YesNo | Mb::Question,
               "LOAD CELL SERIAL NUMBER") == Mb::Yes)
        LoadCell.NewCalibration.serial = active.serial;
    LoadCell.NewCalibration.channel = int16_t(ActiveChannel());
    ConfigureLoadSampling(-1, kMaxSamplesPerReading);
    FitCalibration();
}

void ReadPointsWindowSettings() {
    // Stored as 0 to 2; any other number falls back to kilograms.
    const int units = GetSettingValue(true, "CalibrationUnits", "0").toInt();
    CalWindow.Units = units >= 0 && units <= 2 ? MassUnit(units) : MassUnit::Kilograms;
    bool snap = false;
    // TextToBool reports whether it could read the text, so unreadable text counts as off.
    CalWindow.SnapTo100g =
        TextToBool(GetSettingValue(true, "CalibrationSnapTo100g", "False"), snap) && snap;
}

void StorePointsWindowSettings() {
    SaveSettingValue(true, "CalibrationUnits", QString::number(int(CalWindow.Units)));
    SaveSettingValue(true, "CalibrationSnapTo100g", BoolText(CalWindow.SnapTo100g));
}

// The load uses the new fit, not the active record, and no zero offset: with a signal of 1200 au,
// m = 2 and c = 200, it shows "500.00 N". "------" is shown while m is 0 or either m or c is not a
// number.
QString LiveSignalText(std::optional<float>& signal) {
    signal = ControllerBusy() ? std::nullopt : ReadSignal();
    if (!signal)
        return QString();
    double m = 0, c = 0;
    const CalibrationRecord& fresh = LoadCell.NewCalibration;
    const bool known = IsNumeric(fresh.m, &m) && m != 0 && IsNumeric(fresh.c, &c);
    return FormatNumber(*signal, "0.0 au") + "\r" +
           (known ? FormatNumber((double(*signal) - c) / m, "0.00 N") : QString("------"));
}

// A true from ValidateNumber means the mass was refused. The mass is checked first, then the point
// count, and the signal is read last, at the moment of the click.
bool AddPointCommand(const QString& typedMass) {
    const MassUnit unit = CalWindow.Units;
    const bool snap = CalWindow.SnapTo100g;
    double mass = 0;
    if (ValidateNumber(typedMass, mass, 0, HeaviestTyped(unit, snap), "The mass",
                       UnitName(unit, snap)))
        return false;
    const std::optional<PointMass> point = ParsePointMass(typedMass, unit, snap);
    if (!point)
        return false;
    if (int(LoadCell.Points.size()) >= kMaxCalibrationPoints) {
        MsgBox("A calibration can have at most " + QString::number(kMaxCalibrationPoints) +
                   " points - remove a point before adding another.",
               Mb::Exclamation, "CALIBRATION POINTS");
        return false;
    }
    const std::optional<float> signal = ReadSignal();
    if (!signal) {
        MsgBox("No load reading came from the System Controller - the point was not added.",
               Mb::Exclamation, "CALIBRATION POINTS");
        return false;
    }
    return AddCalibrationPoint(*point, *signal);
}

// Blank or whitespace-only answers do nothing. Indices count from 1 up to the number of points.
void RemoveCommand() {
    QString answer = Svc().dialogs->InputBox(
        "What is the index of the calibration point you want to delete?\r\nLeave blank to ignore.",
        "DELETE CALIBRATION POINT", QString(), 0);
    if (answer.trimmed().isEmpty())
        return;
    int32_t index = 0;
    if (ValidateInteger(answer, index, 1, int32_t(LoadCell.Points.size())))
        RemoveCalibrationPoint(index);
}

// An index outside 1 to the point count is ignored before anything is asked.
void RemovePointAsked(int index) {
    if (index < 1 || index > int(LoadCell.Points.size()))
        return;
    if (MsgBox("Are you sure you want to delete calibration point " + QString::number(index) + "?",
               Mb::YesNo | Mb::Question, "DELETE CALIBRATION POINT") == Mb::Yes)
        RemoveCalibrationPoint(index);
}

// The refit sets the new record's fields to whatever the regression gives for no points.
void ClearDataCommand() {
    if (MsgBox("Are you sure you want to delete all the data?", Mb::YesNo | Mb::Question,
               "ALL DATA WILL BE LOST") != Mb::Yes)
        return;
    ResetCalibrationPoints();
    FitCalibration();
}

// Rows are numbered from 1, in the same order as the indices RemoveCalibrationPoint takes. The
// trailing spaces pad the grid's columns.
QList<QStringList> PointRows() {
    QList<QStringList> rows{{"   ", "Load  ", "Load (N)  ", "Signal (au)  ", "Residue  "}};
    int number = 0;
    for (const CalibrationPoint& p : LoadCell.Points)
        rows.append({"  " + QString::number(++number), "  " + p.label,
                     FormatNumber(p.load, "0.000  "), FormatNumber(p.signal, "0.00  "),
                     FormatNumber(p.residual, "0.00  ")});
    return rows;
}

// The calibration's description comes first, then each row with its cells joined by tabs and ended
// by CR LF.
QString CopyDataText() {
    QString text = "\r\n" + DescribeCalibration(LoadCell.NewCalibration) + "\r\n";
    for (const QStringList& row : PointRows()) {
        QStringList cells;
        for (const QString& cell : row) cells.append(CopyCell(cell));
        text += cells.join('\t') + "\r\n";
    }
    return text;
}

// With `accept` off, only the settings are stored.
void PointsWindowUnload(bool accept) {
    if (accept && NewCalibrationOffered() &&
        MsgBox("Do you want to replace the current calibration parameters with the parameters "
               "measured here?\r\rIf you select Yes the current parameters will be lost if they "
               "were not saved to disc earlier.\r\rIf you want to save the current parameters, "
               "click no, save them and then return to this window.",
               Mb::YesNo | Mb::Exclamation, "USE NEW CALIBRATION") == Mb::Yes)
        UseNewCalibration();
    StorePointsWindowSettings();
}

// ---- The main window ----

bool CalibrationNeededOnActivate() {
    // All three must hold, so without a controller no calibration is asked for.
    return Prog.LoadCellType && ControllerFound() && !IsCalibrated(ActiveRecord());
}

void TellCalibrationNeeded() {
    MsgBox("The load cell on channel " + QString::number(ActiveChannel()) +
               " has no calibration.\r\r"
               "A calibration is read from the calibration file (.cal) that was saved when the "
               "load cell was last calibrated, or it is measured afresh by hanging known masses "
               "on the load cell.\r\rThe calibration window will now open.",
           Mb::Information, "THE LOAD CELL IS NOT CALIBRATED");
}

QString StatusLoadText() {
    // The uncalibrated message is shown even while the port is busy; with no controller found, the
    // text is "Load: no reading".
    if (!IsCalibrated(ActiveRecord()))
        return "Load: channel " + QString::number(ActiveChannel()) + " load cell is not calibrated";
    if (ControllerBusy())
        return QString();
    const std::optional<float> load = ControllerFound() ? ReadLoad() : std::nullopt;
    return load ? "Load: " + FormatNumber(*load, "0.00") + " N" : QString("Load: no reading");
}

}  // namespace CalibrationCommands
