/*
 * Keeps one calibration record per channel in LoadCell.Records, each as text fields, and converts
 * signals to newtons and back by the line signal = m·load + c + zero. Records come from the
 * settings (LoadCalibrations), from .cal files, or from a fit of LoadCell.Points, and are written
 * as one comma-separated line. A record counts as calibrated only when m, dm and c are numbers
 * with m and dm not 0; otherwise every conversion gives 0. Readings divide the controller's summed
 * samples by LoadCell.SamplesPerReading.
 */
#include "loadcell/LoadAdc.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

#include "params/SafeFile.h"
#include "params/TextCodec.h"
#include "hw/ApTimer.h"
#include "hw/Drive.h"
#include "hw/LoadCellPort.h"
#include "loadcell/Regression.h"
#include "params/NumberFormat.h"
#include "params/NumberText.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "program/Settings.h"

LoadCellGlobals LoadCell;

namespace loadADC {

namespace {

// Not a number, so a freshly initialised record counts as uncalibrated.
const QString kNoValue = QStringLiteral("------");
// The number of readings ForceZero averages.
constexpr int kZeroReadings = 10;
// A record's text is well under a hundred characters; a first line longer
// than this is not one, and is not read in whole.
constexpr qint64 kLongestCalibrationLine = 4096;
// No load cell of these testers carries more than this.
constexpr double kHeaviestMassKg = 500;
constexpr double kKilogramsPerPound = 0.453;

// Empty when IsNumeric refuses the text.
std::optional<double> Number(const QString& text) {
    double value = 0;
    if (!IsNumeric(text, &value))
        return std::nullopt;
    return value;
}

// The zero offset: never zeroed (empty) counts as 0.
double ZeroOf(const CalibrationRecord& record) {
    return Number(record.zero).value_or(0);
}

// Formats a field with `pattern` when it is a number, else shows its text.
QString Formatted(const QString& field, const QString& pattern) {
    const std::optional<double> value = Number(field);
    return value ? FormatNumber(*value, pattern) : field;
}

// Strips every leading and trailing quote and keeps inner ones: two quotes, AB, one quote becomes
// AB.
QString Unquoted(QString text) {
    while (text.startsWith('"')) text.remove(0, 1);
    while (text.endsWith('"')) text.chop(1);
    return text;
}

// Loads are worked out in single precision: a record with a number beyond
// its range (c = 1e308) would give no load at all, only infinities.
bool NumbersFitSingle(const CalibrationRecord& r) {
    for (const QString* field : {&r.m, &r.dm, &r.c, &r.dc, &r.b, &r.db, &r.xbar, &r.zero}) {
        const std::optional<double> value = Number(*field);
        if (value && std::fabs(*value) > double(std::numeric_limits<float>::max()))
            return false;
    }
    return true;
}

// Whole number as the channel field is read: halves to even.
std::optional<int> ChannelNumber(const QString& field) {
    // Example: "2.5" gives 2 and "3.5" gives 4. Values beyond ±32767 are refused, so the int16_t
    // channel always holds the result.
    const std::optional<double> value = Number(field);
    if (!value || std::abs(*value) > 32767)
        return std::nullopt;
    return int(std::nearbyint(*value));
}

bool ValidChannel(int channel) {
    return channel >= 0 && channel < kLoadChannels;
}

// The controller's "L"; empty when there is no load cell to ask or no
// reading came.
std::optional<ControllerCodec::LoadStatus> ReadLoadStatus() {
    LoadCellPort* port = TheLoadCellPort();
    return port ? port->ReadLoadStatus() : std::nullopt;
}

}  // namespace

// Serial and zero are left empty; ZeroOf reads the empty zero as 0.
void InitCalibrationRecord(CalibrationRecord& record, int channel) {
    record = CalibrationRecord{};
    record.channel = int16_t(channel);
    for (QString* field :
         {&record.m, &record.dm, &record.c, &record.dc, &record.b, &record.db, &record.xbar})
        *field = kNoValue;
}

// Ten fields, with the serial in quotes. SerialNumberAllowed keeps commas and line ends out of the
// serial, since they would split the line.
QString CalibrationToText(const CalibrationRecord& r) {
    return QStringList{"\"" + r.serial + "\"",
                       QString::number(r.channel),
                       r.m,
                       r.dm,
                       r.c,
                       r.dc,
                       r.b,
                       r.db,
                       r.xbar,
                       r.zero}
        .join(',');
}

// A nine-field line is a record without a zero, which is read as "0". Only the channel and m are
// checked; the other fields are taken as text. `record` changes only on success.
bool TextToCalibration(const QString& text, CalibrationRecord& record) {
    const QStringList fields = text.split(',');
    if (fields.size() != 9 && fields.size() != 10)
        return false;
    const std::optional<int> channel = ChannelNumber(fields[1]);
    if (!channel || !Number(fields[2]) || !ValidChannel(*channel))
        return false;
    CalibrationRecord r;
    r.serial = Unquoted(fields[0]);
    r.channel = int16_t(*channel);
    r.m = fields[2];
    r.dm = fields[3];
    r.c = fields[4];
    r.dc = fields[5];
    r.b = fields[6];
    r.db = fields[7];
    r.xbar = fields[8];
    r.zero = fields.size() == 10 ? fields[9] : QStringLiteral("0");
    record = r;
    return true;
}

bool IsCalibrated(const CalibrationRecord& record) {
    const std::optional<double> m = Number(record.m);
    const std::optional<double> dm = Number(record.dm);
    // A slope of 0 or a missing intercept cannot turn a signal into a load:
    // such a record (only a damaged one is) counts as no calibration.
    return m && *m != 0 && dm && *dm != 0 && Number(record.c);
}

QString DescribeCalibration(const CalibrationRecord& r) {
    if (!IsCalibrated(r))
        return "uncalibrated";
    // The intercept shown includes the zero offset: after zeroing it is the
    // signal at no load.
    const QString intercept = FormatNumber(double(float(*Number(r.c))) + ZeroOf(r), "0.00");
    return "Serial # " + r.serial + ":  slope " + Formatted(r.m, "0.000") + " \u00B1 " +
           Formatted(r.dm, "0.000") + " au/N,  intercept " + intercept + " \u00B1 " +
           Formatted(r.dc, "0.00") + " au";
}

int ActiveChannel() {
    // An out-of-range Param.ADchannel reads as channel 0 but is left as it is.
    return ValidChannel(Param.ADchannel) ? Param.ADchannel : 0;
}

CalibrationRecord& ActiveRecord() {
    return LoadCell.Records[size_t(ActiveChannel())];
}

// Example: a signal of 1200, c = 200, zero 0 and m = 2 give (1200 − 200)/2 = 500 N.
double Signal2Load(float signal, int channel) {
    if (!ValidChannel(channel))
        return 0;
    const CalibrationRecord& r = LoadCell.Records[size_t(channel)];
    if (!IsCalibrated(r))
        return 0;
    return (double(signal) - *Number(r.c) - ZeroOf(r)) / *Number(r.m);
}

int16_t Load2Signal(double load) {
    const CalibrationRecord& r = ActiveRecord();
    if (!IsCalibrated(r))
        return 0;
    const double signal = *Number(r.m) * load + *Number(r.c) + ZeroOf(r);
    // Example: 500 N with m = 2 and c = 200 gives 1200. Results beyond the int16_t range are
    // clamped to it.
    return int16_t(std::clamp(std::nearbyint(signal), -32768.0, 32767.0));
}

void ConfigureLoadSampling(int channel, int samples, int threshold) {
    if (channel < 0)
        channel = ActiveChannel();
    // The clamped count is kept even when there is no port, because ReadSignal divides by it.
    samples = std::clamp(samples, 1, kMaxSamplesPerReading);
    if (LoadCellPort* port = TheLoadCellPort())
        port->SetupAcquisition(channel, samples, 0xFFFF, threshold);
    LoadCell.SamplesPerReading = int16_t(samples);
}

std::optional<float> ReadSignal() {
    const std::optional<ControllerCodec::LoadStatus> status = ReadLoadStatus();
    if (!status)
        return std::nullopt;
    // Example: a sum of 48000 over 40 samples gives 1200. The divisor is at least 1.
    return float(double(status->loadSum) / std::max<int>(1, LoadCell.SamplesPerReading));
}

std::optional<float> ReadLoad() {
    // An uncalibrated channel reads as 0 N without asking the port, not as an empty result.
    if (!IsCalibrated(ActiveRecord()))
        return 0.0f;
    const std::optional<float> signal = ReadSignal();
    if (!signal)
        return std::nullopt;
    return float(Signal2Load(*signal, ActiveChannel()));
}

// Every channel starts as a fresh record. The older single-record setting then sets its channel's
// record and makes that channel active. Each channel's own key comes next and takes precedence;
// its default is the record as it stands, so a missing or unreadable key keeps that record.
void LoadCalibrations() {
    for (int n = 0; n < kLoadChannels; ++n) InitCalibrationRecord(LoadCell.Records[size_t(n)], n);

    CalibrationRecord old;
    if (TextToCalibration(GetSettingValue(true, "CalibrationParms", QString()), old)) {
        Param.ADchannel = old.channel;
        LoadCell.Records[size_t(old.channel)] = old;
    }
    for (int n = 0; n < kLoadChannels; ++n) {
        CalibrationRecord& record = LoadCell.Records[size_t(n)];
        const QString key = "CalibrationData" + QString::number(n);
        TextToCalibration(GetSettingValue(true, key, CalibrationToText(record)), record);
        // The record's channel always matches its slot, whatever the stored text said.
        record.channel = int16_t(n);
    }

    const int active = Param.ADchannel;
    // The first calibrated channel becomes active, or channel 0 when none is calibrated.
    if (!ValidChannel(active) || !IsCalibrated(LoadCell.Records[size_t(active)])) {
        Param.ADchannel = 0;
        for (int n = 0; n < kLoadChannels; ++n)
            if (IsCalibrated(LoadCell.Records[size_t(n)])) {
                Param.ADchannel = int16_t(n);
                break;
            }
    }
    LoadCell.Points.clear();
    LoadCell.Loaded = true;
    // The parameter table stores the records at exit from here on.
    ParameterState.calibrationText = [](int channel) {
        return CalibrationToText(LoadCell.Records[size_t(channel)]);
    };
}

void StoreCalibrations() {
    // Before LoadCalibrations has run, nothing is written, so fresh default records never
    // overwrite the stored ones.
    if (!LoadCell.Loaded)
        return;
    for (int n = 0; n < kLoadChannels; ++n)
        SaveSettingValue(true, "CalibrationData" + QString::number(n),
                         CalibrationToText(LoadCell.Records[size_t(n)]));
}

void ResetCalibrationPoints() {
    LoadCell.Points.clear();
}

void FitCalibration() {
    // Load is x and signal is y, so m is in au per newton.
    std::vector<double> x, y;
    for (const CalibrationPoint& p : LoadCell.Points) {
        x.push_back(p.load);
        y.push_back(p.signal);
    }
    const Math::RegressionResults fit = Math::Regression(x, y, {}, false);
    CalibrationRecord& r = LoadCell.NewCalibration;
    r.m = fit.Text(Math::Fit::m);
    r.dm = fit.Text(Math::Fit::delm);
    r.c = fit.Text(Math::Fit::c);
    r.dc = fit.Text(Math::Fit::delc);
    r.b = fit.Text(Math::Fit::b);
    r.db = fit.Text(Math::Fit::delb);
    r.xbar = fit.Text(Math::Fit::xbar);
    // Points are raw signals, so the new line has no offset.
    r.zero = "0";
    // Residuals are kept only with more than two points and a fitted line; otherwise they are 0.
    const bool lineKnown =
        fit.Has(Math::Fit::m) && fit.Has(Math::Fit::c) && LoadCell.Points.size() > 2;
    for (CalibrationPoint& p : LoadCell.Points)
        p.residual = lineKnown ? float(double(p.signal) -
                                       (fit.Value(Math::Fit::m) * p.load + fit.Value(Math::Fit::c)))
                               : 0.0f;
}

// Only c must be a number. Zero = average − c makes the present signal read 0 N: Signal2Load gives
// (s − avg)/m. Example: average 210 and c = 200 give zero 10. Any failed reading returns false and
// leaves the record unchanged.
bool ForceZero() {
    CalibrationRecord& record = ActiveRecord();
    const std::optional<double> c = Number(record.c);
    if (!c)
        return false;
    ConfigureLoadSampling(-1, kMaxSamplesPerReading);
    // Gives the new sampling setup time to apply before the first reading.
    ApTimer::WaitMs(50);
    double total = 0;
    for (int i = 0; i < kZeroReadings; ++i) {
        const std::optional<ControllerCodec::LoadStatus> status = ReadLoadStatus();
        if (!status)
            return false;
        total += status->loadSum;
    }
    const double average = total / kZeroReadings / std::max<int>(1, LoadCell.SamplesPerReading);
    record.zero = NumberText(average - *c);
    return true;
}

CalFileResult ReadCalibrationFile(const QString& path, CalibrationRecord& record) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CalFileResult::Unreadable;
    // Reads at most one byte more than the longest allowed line. The first line ends at the first
    // CR or LF, and a first line longer than the limit is invalid.
    const QByteArray head = file.read(kLongestCalibrationLine + 1);
    qsizetype end = head.size();
    for (char lineEnd : {'\r', '\n'}) {
        const qsizetype at = head.indexOf(lineEnd);
        if (at >= 0)
            end = std::min(end, at);
    }
    if (end > kLongestCalibrationLine)
        return CalFileResult::Invalid;
    QByteArray scratch;
    const QString line = QString::fromUtf8(LineAsUtf8(head.left(end), scratch));
    CalibrationRecord read;
    if (!TextToCalibration(line, read) || !NumbersFitSingle(read))
        return CalFileResult::Invalid;
    record = read;
    return CalFileResult::Ok;
}

std::optional<QString> WriteCalibrationFile(const QString& path, const CalibrationRecord& record) {
    const QString text = CalibrationToText(record);
    // Every character must fit Windows-1252, since that is the encoding the file is written in.
    const QString missing = CharactersNotHeld(text, FileEncoding::Windows1252);
    if (!missing.isEmpty())
        return "The calibration file can not hold the characters " + missing;
    FileReplacement file(path);
    // The file is written first and then committed; a failure in either step returns
    // FileReplacement's error description, or a general text when it gives none.
    if (file.Write(ToWindows1252(text)) && file.Commit(QString()))
        return std::nullopt;
    return file.Error() ? file.Error()->description : QStringLiteral("The file was not written");
}

bool SerialNumberAllowed(const QString& serial) {
    return !serial.contains(',') && !serial.contains('\r') && !serial.contains('\n') &&
           CharactersNotHeld(serial, FileEncoding::Windows1252).isEmpty();
}

std::optional<PointMass> ParsePointMass(const QString& typed, MassUnit unit, bool snap) {
    const std::optional<double> number = Number(typed);
    if (!number || *number < 0)
        return std::nullopt;
    // The typed number is rounded to float first.
    const float mass = float(*number);
    PointMass point;
    if (snap) {
        // Rounds to the nearest 100 g, with halves going up: 1249 gives 1200 g and 1250 gives 1300
        // g, labelled "1300 g". Other units get no label.
        const double grams = std::floor((double(mass) + 50) / 100) * 100;
        point.kilograms = double(float(grams / 1000));
        point.label = QString::number(grams, 'f', 0) + " g";
    } else if (unit == MassUnit::Grams) {
        point.kilograms = double(float(double(mass) / 1000));
    } else if (unit == MassUnit::Pounds) {
        // Example: 10 lb gives 4.53 kg.
        point.kilograms = double(float(double(mass) * kKilogramsPerPound));
    } else {
        point.kilograms = double(mass);
    }
    if (point.kilograms > kHeaviestMassKg)
        return std::nullopt;
    return point;
}

int32_t EstimatedGrams(double load) {
    // load / 9.81 N per kg × 1000: 9.81 N gives 1000 g. The result is clamped to ±2e9 so it fits
    // int32_t.
    const double grams = load / 0.981 * 100;
    return int32_t(std::clamp(std::nearbyint(grams), -2.0e9, 2.0e9));
}

bool AddCalibrationPoint(const PointMass& mass, float signal) {
    if (int(LoadCell.Points.size()) >= kMaxCalibrationPoints)
        return false;
    CalibrationPoint p;
    // Mass in kilograms times kGravity gives the point's load in newtons. Each point added refits
    // the line.
    p.load = float(mass.kilograms * kGravity);
    p.signal = signal;
    p.label = mass.label;
    LoadCell.Points.push_back(p);
    FitCalibration();
    return true;
}

// Indices count from 1.
bool RemoveCalibrationPoint(int index) {
    if (index < 1 || index > int(LoadCell.Points.size()))
        return false;
    LoadCell.Points.erase(LoadCell.Points.begin() + (index - 1));
    FitCalibration();
    return true;
}

bool NewCalibrationOffered() {
    // Needs at least three points and a fit whose m and c are numbers.
    return LoadCell.Points.size() >= 3 && Number(LoadCell.NewCalibration.m) &&
           Number(LoadCell.NewCalibration.c);
}

void UseNewCalibration() {
    // The record takes the active channel and replaces the active record; its zero is "0", as set
    // by the fit.
    CalibrationRecord record = LoadCell.NewCalibration;
    record.channel = int16_t(ActiveChannel());
    ActiveRecord() = record;
}

}  // namespace loadADC
