#pragma once
// The load cell of the tensile testers: the calibration of each of the
// System Controller's three converter channels, their text form in the
// settings and in ".cal" files, signal ↔ load conversion, live readings,
// zeroing, and the fit of a new calibration from measured points.
//
// Fit fields are kept as the text they are written with (a number, or
// "------"/"--" when there is none), so a record goes to its text form and
// back unchanged.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr int kLoadChannels = 3;
inline constexpr int kMaxCalibrationPoints = 30;
inline constexpr int kMaxSamplesPerReading = 256;
// Load threshold of the acquisition set-up at which the controller stops a
// move: the converter's top, so that only an overload stops it.
inline constexpr int kNormalLoadThreshold = 0x0FFA;
inline constexpr double kGravity = 9.81;  // N per kg

struct CalibrationRecord {
    QString serial;
    int16_t channel = 0;
    QString m;   // slope, au/N
    QString dm;  // its standard error
    QString c;   // intercept, au
    QString dc;  // its standard error
    QString b;
    QString db;
    QString xbar;
    QString zero;  // au set by zeroing; empty or 0 when never zeroed
};

struct CalibrationPoint {
    float load = 0;      // N
    float signal = 0;    // au
    float residual = 0;  // au
    QString label;
};

struct LoadCellGlobals {
    std::array<CalibrationRecord, kLoadChannels> Records;
    CalibrationRecord NewCalibration;
    // The controller returns the sum of this many samples per reading.
    int16_t SamplesPerReading = 1;
    std::vector<CalibrationPoint> Points;  // at most 30
    // The records have been read from the settings this run; until then the
    // stored ones must not be overwritten with fresh ones.
    bool Loaded = false;
};

extern LoadCellGlobals LoadCell;

namespace loadADC {

void InitCalibrationRecord(CalibrationRecord& record, int channel);
QString CalibrationToText(const CalibrationRecord& record);
// Overwrites `record` only when the text is a record's text form.
bool TextToCalibration(const QString& text, CalibrationRecord& record);
bool IsCalibrated(const CalibrationRecord& record);
QString DescribeCalibration(const CalibrationRecord& record);

// The active channel ("ADchannel") and its record.
int ActiveChannel();
CalibrationRecord& ActiveRecord();

// Load in N of a signal on `channel`; 0 when that channel is not calibrated.
double Signal2Load(float signal, int channel);
// Signal of a load on the active channel; 0 when it is not calibrated.
int16_t Load2Signal(double load);

// Sends the load acquisition set-up: `channel` (-1: the active one),
// `samples` per reading (1 to 256), the threshold; keeps the sample count
// as the divisor of load sums.
void ConfigureLoadSampling(int channel, int samples, int threshold = kNormalLoadThreshold);
// The controller's load sum per sample; empty when there was no reading.
std::optional<float> ReadSignal();
// Load in N on the active channel; 0 while it is not calibrated; empty when
// there was no reading.
std::optional<float> ReadLoad();

// At start-up of the load-cell testers: the three records from the settings
// and the active channel.
void LoadCalibrations();
// Stores the three records as "CalibrationData0" to "CalibrationData2".
void StoreCalibrations();

void ResetCalibrationPoints();
void FitCalibration();
// Zeroes the active channel at the present signal; false (nothing changed)
// when the channel has no intercept or no reading came.
bool ForceZero();

// ---- Calibration files ----

enum class CalFileResult { Ok, Invalid, Unreadable };
// The record in the first line of a ".cal" file. Invalid when the line is
// not a record's text form (or far longer than one) or holds a number beyond
// single precision; Unreadable when the file cannot be read.
CalFileResult ReadCalibrationFile(const QString& path, CalibrationRecord& record);
// Writes the record's text form, without a line end, in Windows-1252; the
// file is replaced only once the whole text is on the disk. Empty on
// success, otherwise the reason.
std::optional<QString> WriteCalibrationFile(const QString& path, const CalibrationRecord& record);
// A serial number that the text form and the file can carry: no comma (it
// would split the record), no line end, only Windows-1252 characters.
bool SerialNumberAllowed(const QString& serial);

// ---- Calibration points ----

enum class MassUnit { Kilograms = 0, Grams = 1, Pounds = 2 };

struct PointMass {
    double kilograms = 0;
    QString label;
};
// The mass typed for the next point: in grams snapped to whole 100 g with
// `snap`, otherwise in `unit`. Empty when it is not a number, negative, or
// beyond what any load cell of these testers carries.
std::optional<PointMass> ParsePointMass(const QString& typed, MassUnit unit, bool snap);
// The mass in grams that a load shows, for the snap field.
int32_t EstimatedGrams(double load);
// Adds a point of `mass` at `signal` and fits again; false when 30 points
// are already taken.
bool AddCalibrationPoint(const PointMass& mass, float signal);
// Removes point `index` (1-based) and fits again; false when out of range.
bool RemoveCalibrationPoint(int index);
// The new fit can replace the active channel's calibration: 3 points or
// more, and a numeric slope and intercept.
bool NewCalibrationOffered();
// The new record replaces the active channel's record.
void UseNewCalibration();

}  // namespace loadADC
