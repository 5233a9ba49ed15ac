#pragma once
// The bend test: close the faceplates on the looped fibers from a start
// position towards a target at the rate the experiment asks for, count the
// breaks, and turn the position of each break into one result row on the
// datasheet and in the data file.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct BreakRunGlobals {
    int32_t StartPos = 0;
    int32_t TargetPos = 0;
    // The elapsed-time origin of the experiment (kept by a continued static
    // experiment).
    QDateTime ExperimentStart;
    // The last run did not end with a break (a static experiment that was
    // stopped can be continued).
    bool InterruptedStatic = false;
    // Seconds between the experiment start and the start of the breaking
    // move: 0 unless an interrupted static experiment is continued.
    double SecondsBeforeMove = 0;
};
extern BreakRunGlobals BreakRun;

inline constexpr int32_t kConstantSpeed = 0;
inline constexpr int32_t kConstantStressRate = 1;
inline constexpr int32_t kConstantStrainRate = 2;
inline constexpr int32_t kStaticFatigue = 3;

// What one run of the test came to, for whoever started it to judge.
struct BreakReport {
    int expected = 0;    // fibers the run was to break
    int broken = 0;      // breaks counted
    int rows = 0;        // result rows added: the last `rows` rows of the grid
    int rowsInFile = 0;  // how many of them, from the first, the data file holds
    // The file of an export holding every row, when the data file did not
    // take them all; empty otherwise.
    QString exportedTo;
    // Every row is in the data file or in an export.
    bool Recorded() const { return rowsInFile == rows || !exportedTo.isEmpty(); }
};

// The date and time by the program's clock: the wall clock's when the clock
// was first asked, then on by the clock's own time. A run on virtual time so
// dates its rows by the time it lived through, in order.
QDateTime ClockDateTime();

// Runs the whole test; the results go to the grid and the data file.
BreakReport RunToBreak();

// What one break position means for the current experiment.
struct BreakQuantities {
    double strain = 0;               // %
    double stress = 0;               // MPa
    double gap = 0;                  // µm, faceplate separation less the coated fiber's room
    double speed = 0;                // µm/s
    double strainRate = 0;           // %/min
    double stressRate = 0;           // MPa/s
    double effectiveStressRate = 0;  // MPa/s
};
BreakQuantities BreakQuantitiesAt(int32_t position);

// Motor rate (steps/s) a rate-controlled test needs at `position`.
double RequiredRate(int32_t position);
// Searching down from `from` (no lower than `floor`), the first position
// whose required rate is below MaxStepRate; `floor` when none is.
int32_t RateLimitPosition(int32_t from, int32_t floor);

// The start position the preload asks for (the current position without
// one); empty when the fiber model cannot place it.
std::optional<int32_t> PreloadStartPosition(int32_t current);
// Where the breaking move ends: a strain of 30 %, or the coating's size.
int32_t BreakTargetPosition();

// The cells of columns 1 and up of the result row of break `index` at
// `position`, `seconds` after the start of the experiment.
QStringList ResultCells(int index, int32_t position, double seconds);
