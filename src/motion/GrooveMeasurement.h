#pragma once
// Measuring faceplates with several grooves side by side: the faceplate is
// moved sideways by the automatic loader's lateral drive, and at each
// groove and each land between them a good zero (three contacts that agree)
// is taken. The depths come out relative to the shallowest position.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class ContactReadout;

struct GrooveDepthGlobals {
    // The serial number of the last measurement, to catch a repeat.
    QString LastSerial;
    // Where the faceplates stood when the measurement started: each good
    // zero moves back there.
    int32_t StartPosition = 0;
    // Sideways position, in loader steps from the first groove.
    int32_t Lateral = 0;
    // The window's Stop was pressed: ask before the next position.
    bool StopRequested = false;
};
extern GrooveDepthGlobals Groove;

// The loader motor that moves the faceplate sideways.
inline constexpr int kLateralMotor = 2;
inline constexpr int kMaxGrooveCount = 40;

struct GrooveSweep {
    QString serial;
    int32_t spacing = 0;  // loader steps between grooves
    int count = 0;
};

// The window's inputs, checked with their messages; empty when refused.
std::optional<GrooveSweep> CheckGrooveInputs(const QString& serial, const QString& spacing,
                                             const QString& count);
// One measured position of the sweep.
struct GroovePoint {
    int32_t lateral = 0;
    int32_t zero = 0;
};
// Sideways moves of the lateral drive.
void MoveSideways(int32_t steps);
void MoveSidewaysTo(int32_t lateral);
int32_t LastGrooveLateral(const GrooveSweep& sweep);
// Runs to contact, then offers to move back to the start.
void GrooveContact();
// Sweeps 2 x count + 1 positions (the land before the first groove, each
// groove and each land after it), a good zero at each; stops early when the
// user confirms the Stop, or a good zero could not be had.
std::vector<GroovePoint> SweepGrooves(const GrooveSweep& sweep, ContactReadout* readout);
// The results, relative to the smallest zero plus 100, as text lines.
QString GrooveResultsText(const GrooveSweep& sweep, const std::vector<GroovePoint>& points);
// The whole measurement: checks, sweep, results to the clipboard.
void MeasureGrooveDepths(const QString& serial, const QString& spacing, const QString& count,
                         ContactReadout* readout);
// Loader in half steps while the window is open; back to normal after.
void OpenGrooveDepthWindow();
void CloseGrooveDepthWindow();
