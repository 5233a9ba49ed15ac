#pragma once
// The analysis of a strip or pullout pull's force-versus-position record:
// the part of the record at or above the threshold force, the percentage
// window of it the person chose, and over that window the peak, mean and
// standard deviation of the force. The result stays until the next pull:
// the force plot and its saved files read it.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

#include "hw/LoadCellPort.h"

// Indexes into the record, 1-based: s and e bound the part at or above the
// threshold, a and b the analysed window within it.
struct StripWindow {
    int s = 0, e = 0, a = 0, b = 0;
};

struct StripStatistics {
    double peak = 0;    // N, the largest force of the window
    int peakIndex = 0;  // its first index
    double mean = 0;    // N
    double stdDev = 0;  // N, sample standard deviation
};

// The nearest whole number to hundredths / 100, a half going to the even
// neighbour; `hundredths` >= 0.
int RoundHundredthsHalfEven(int64_t hundredths);

// The threshold part and the analysis window of `force` (at least 11
// records). The first index searches no further than N - 10; a threshold of
// 0 or less takes the whole record.
StripWindow FindStripWindow(const std::vector<float>& force, float threshold, int startPct,
                            int stopPct);

// Peak (compared in single precision, the first index that has it), mean
// and standard deviation of force[a..b] (1-based, b > a).
StripStatistics StatisticsOver(const std::vector<float>& force, int a, int b);

// Why an analysis made no result, or that it did.
enum class StripVerdict { Analysed, NoData, TooFewRecords, BelowThreshold, TooNarrow };

// Fewest records the threshold search works on, and the smallest b - a.
inline constexpr int kStripMinRecords = 11;
inline constexpr int kStripMinSpan = 10;

// The analysis of `force` alone, without a word to the person.
struct StripOutcome {
    StripVerdict verdict = StripVerdict::NoData;
    StripWindow window;
    StripStatistics statistics;
};
StripOutcome AnalyseStripForces(const std::vector<float>& force, float threshold, int startPct,
                                int stopPct);

struct StripResultGlobals {
    bool valid = false;  // a pull has been analysed since the program started
    UploadedForcePosition record;
    StripWindow window;
    StripStatistics statistics;
    QDateTime endTime;   // when the pull ended
    QString identifier;  // "yyyyMMdd_HHmmss_NNN", names the saved files
};
extern StripResultGlobals StripResult;

// Analyses the uploaded `record` of the pull that ended at `endTime` with
// the run's settings into StripResult, telling the person when there is
// nothing to report. True when there is a result for the row.
bool AnalyseStripRecord(const UploadedForcePosition& record, const QDateTime& endTime);

// The datasheet row of the analysed pull, one text per column of the strip
// layout (the comments column empty), for SpecimenCount.
QStringList StripResultRow();
