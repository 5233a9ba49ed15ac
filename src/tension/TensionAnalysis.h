#pragma once
// The analysis of a tension run's load-time record: the record in time
// order with glass load, stress and strain for each sample, the break load
// Pmax and the part of the loading curve the rates are taken over, and the
// realised speed, strain rate and stress rate by straight-line fits over
// that part. The result stays until the next run: the load-time plots, the
// saved load-time data and Review read it.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "tension/CaptureRing.h"

struct AnalysedRecord {
    // In time order, 0-based; `count` of them are used.
    int count = 0;
    std::array<double, kCaptureSamples> time{};      // s from the run's time origin
    std::array<double, kCaptureSamples> load{};      // N, the glass load
    std::array<double, kCaptureSamples> stress{};    // MPa
    std::array<double, kCaptureSamples> strain{};    // %
    std::array<int32_t, kCaptureSamples> position{};  // motor steps
    std::array<double, kCaptureSamples> speed{};     // motor steps/s, the servo's
    int first = 0;    // the first analysed sample (i0)
    int maximum = 0;  // the first sample at the largest glass load
};

struct TensionRates {
    double speed = 0, speedError = 0;            // µm/s
    double strainRate = 0, strainRateError = 0;  // %/min
    double stressRate = 0, stressRateError = 0;  // MPa/s
};

struct TensionResultGlobals {
    bool valid = false;  // a run has been analysed since the program started
    AnalysedRecord record;
    double pmax = 0;          // N, glass load at break
    TensionRates rates;
    QDateTime startTime;      // just before the break move
    QDateTime breakTime;      // start + the time of the maximum, whole seconds
    QString identifier;       // "yyyymmdd_hhmmss_NNN", names the saved load-time files
    int experimentType = 0;   // ExptType of the run, for the plots' titles
    // Set by the run for the row's parameter cell.
    double preloadLoad = 0;         // N
    double preloadSpeed = 0;        // µm/s
    double extensionAtBreakMm = 0;  // the machine's extension at the break
};
extern TensionResultGlobals TensionResult;

// Analyses the capture of the run that just ended (Capture), counting time
// from the controller's clock `originClockMs`, into TensionResult: sorted
// into time order, glass load, stress and strain per sample, Pmax, the first
// analysed sample by RateCalculation%, the speed clean-up and the three
// rates. Tells the person when the rates are set to zero or there is no
// load to report; false when there is nothing to report (no row is made).
bool AnalyseTensionRecord(int32_t originClockMs);

// The datasheet row of the analysed run, one text per column of the tension
// layout (the comments column empty), for SpecimenCount.
QStringList TensionResultRow();

// The analysed record as tab-separated text, a header line first and an
// empty line before the first analysed sample and after the maximum.
QString LT_Data_String();
