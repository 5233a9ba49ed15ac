#pragma once
// The apparatus on the far side of the simulated System Controller: the
// motor's true position, the limit and contact switches, the operator's
// switches, the specimens, and the load cell. The controller's own step
// counter lives in ControllerModel; this is the physical truth that the
// program never sees directly.
//
// A tensile specimen is mounted as the operator sets it up (TensileSetup):
// taut or slack, in grips that may seat and slip, so that a servo meets the
// soft start and the load plateaus of a real machine. Time is only ever
// handed in, so the rig runs on whatever clock drives the controller.

#include <QString>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "sim/BreakTruthFile.h"
#include "sim/FiberPopulation.h"
#include "sim/SilicaFiber.h"
#include "sim/sc/UploadTruthLines.h"

enum class RigMode { Bend, Tensile, Strip, Pullout };

// How the operator mounts a tensile specimen and how its grips behave. A
// specimen takes the set-up in force when it is mounted and keeps it.
struct TensileSetup {
    double gaugeLength = 500;  // mm between the capstan grips
    double coatingEA = 0;      // N, load carried by the coating per unit strain
    double slack = 0;          // mm of carriage travel before the fiber is taut
    // Grips that seat: they give `seatTravel` µm in all, most of it below
    // about `seatLoad` N, so the load climbs softly at first and the grips
    // stiffen as they bed in.
    double seatTravel = 0;  // µm
    double seatLoad = 1;    // N
    // Grips that slip: at `slipLoad` N the fiber slides in a grip until the
    // load has fallen by the fraction `slipDrop` (0: the load holds level),
    // grips again, and so on until it has slid `slipTravel` µm in all.
    double slipLoad = 0;    // N; 0: the grips never slip
    double slipTravel = 0;  // µm
    double slipDrop = 0;
    // The inert strength of every specimen, MPa; 0 draws each one.
    double forcedStrength = 0;
};

// What the rig knew at the instant a tensile specimen broke.
struct TensileBreak {
    int specimen = 0;          // specimens mounted since the rig started, from 1
    double totalLoad = 0;      // N carried by the specimen: glass and coating
    double glassLoad = 0;      // N carried by the glass
    double stress = 0;         // MPa in the glass
    double strain = 0;         // fraction, of the fiber between the grips
    double inertStrength = 0;  // MPa
    double moveSeconds = 0;    // since the move that was running started
    double extension = 0;      // µm the fiber between the grips stretched
    int64_t truePosition = 0;  // motor steps
    double seconds = 0;        // the controller's clock
};

// One channel's load cell: signal = slope · load + offset + noise.
struct LoadCellTruth {
    double slope = 35;    // au/N
    double offset = 150;  // au
    double noise = 1.5;   // au per sample
};

// Realistic values for a 125 µm silica fiber with a 250 µm coating, on a
// rig whose defaults match the program's own parameter defaults, so that a
// new user sees consistent strains and loads without calibrating first.
struct RigConstants {
    double micronsPerStep = 1.0;
    // The fiber, the same model and values as on the direct-drive rig; this
    // apparatus has V-grooves of 90 degrees in both faceplates. Its Weibull
    // values are those of the short length that carries the peak bend stress.
    SilicaFiber fiber = [] {
        SilicaFiber f;
        f.grooveAngle = 90;
        return f;
    }();
    double modulusATension = 3.0;  // first-order modulus correction in tension

    // Bend rig: the faceplates touch at true position 0; the closed limit
    // switch sits just past contact (the moving plate is sprung), the open
    // limit at 150 mm. The rig powers up 20 mm open.
    int64_t bendClosedLimit = -200;
    int64_t bendOpenLimit = 150000;
    int64_t bendStart = 20000;

    // Tensile machine: capstan grips 500 mm apart (see TensileSetup); the
    // load train (capstans, wraps, load cell) stretches 100 µm per newton.
    // The carriage is at its closed limit at true position 0 and powers up
    // 5 mm from it.
    TensileSetup tensile;
    double compliance = 100;  // µm/N
    int64_t tensileClosedLimit = 0;
    int64_t tensileOpenLimit = 250000;
    int64_t tensileStart = 5000;
    // Half a metre of the same fiber under tension: more flaws, so lower
    // inert strengths (same glass, same stress corrosion).
    double tensileWeibullScale = 11000;  // MPa
    double tensileWeibullModulus = 30;

    // Coating strip: the force climbs over the first half millimetre to
    // about 2.2 N, sinks by a third while 25 mm of coating slides off, then
    // the bare fiber slides out freely. The coating sticks and slips on its
    // way: the force builds up and falls back by a few percent at slips
    // spaced at random about `stickSlipSpacing` apart. Pullout: an elastic
    // rise to about 6 N, debond, then friction of about 3 N that fades over
    // the 12 mm embedded length. Both pulls take up `leadIn` of free travel
    // before the stripper or the grip bites, so each record starts and ends
    // with no force on it.
    double leadIn = 0.5;            // mm
    double stripPeak = 2.2;         // N
    double stripLength = 25;        // mm
    double stickSlipSpacing = 0.4;  // mm, the mean distance between slips
    double stickSlipDrop = 0.06;    // the largest fraction the force falls at a slip
    double pulloutPeak = 6.0;      // N
    double pulloutFriction = 3.0;  // N
    double pulloutLength = 12;     // mm
    double specimenScatter = 0.1;  // relative spread of those forces between specimens

    // A load cell on each converter channel of the 12-bit converter; the
    // load train of the specimen hangs on `loadChannel`. The truth that a
    // calibration should find: au per newton, au at no load, and the noise
    // of one sample (au, standard deviation).
    int loadChannel = 0;
    std::array<LoadCellTruth, 3> cells = {LoadCellTruth{35, 150, 1.5}, LoadCellTruth{70, 420, 2.0},
                                          LoadCellTruth{12, 90, 0.8}};
    int converterMax = 4095;

    // The break detector holds its line active this long after a break.
    double breakPulse = 0.001;  // s
};

class ScRig {
public:
    ScRig(RigMode mode, uint64_t seed, RigConstants constants = {});

    RigMode Mode() const { return mode_; }
    const RigConstants& Constants() const { return k_; }
    // The operator's set-up for the next tensile specimen mounted.
    TensileSetup& NextSpecimen() { return k_.tensile; }
    // The set-up of the specimen mounted now.
    const TensileSetup& Specimen() const { return specimen_; }

    // ---- Truth ----
    // Every break from now on is also appended to the CSV file at `path`:
    // the bend lines of BreakTruthFile, or the tensile lines of
    // TensileTruthLine.h. An empty path writes nowhere.
    void WriteTruthTo(const QString& path) { truth_ = BreakTruthFile(path); }
    // A force-versus-position upload's records, as a block of the truth file
    // (UploadTruthLines.h).
    void AppendUploadTruth(const std::vector<UploadTruthRecord>& records);
    // The carriage began a move at `now` (s); tensile breaks count from it.
    void MarkMoveStart(double now) { moveStart_ = now; }
    const std::vector<TensileBreak>& TensileBreaks() const { return tensileBreaks_; }

    // ---- Motor and switches ----
    int64_t TruePosition() const { return truePosition_; }
    void SetTruePosition(int64_t position) { truePosition_ = position; }
    // One motor step; a tensile grip may slip under the load it brings.
    void Step(int direction);
    bool ClosedLimit() const;
    bool OpenLimit() const;
    bool Contact() const;
    bool BreakLine(double now) const { return now - lastBreak_ < k_.breakPulse; }

    // The operator's side of the apparatus.
    bool localControl = false;   // the drive's local/remote switch at local
    bool disableSwitch = false;  // contact detection switched off
    bool jogPlus = false;
    bool jogMinus = false;
    bool key = false;
    // Calibration masses, N, hanging on each channel's load cell.
    std::array<double, 3> hangingLoad{};
    // Hangs `newtons` on the load cell of `channel` (-1: the load train's).
    void Hang(double newtons, int channel = -1);

    // A zero that drifts: from `now` on, the offset of every cell moves by
    // `auPerSecond` (0 stops the drift where it is).
    void SetZeroDrift(double auPerSecond, double now);
    double ZeroDrift() const { return driftRate_; }
    // The offset of `channel`'s cell at `now`, drift included.
    double CellOffset(int channel, double now) const;

    // ---- Specimens ----
    // Bend: loads `count` fresh fibers between the faceplates.
    void LoadFibers(int count);
    // Bend: the automatic loader puts one fresh fiber in beside any there.
    void InsertFiber();
    int UnbrokenFibers() const;
    // Tensile, strip and pullout: mounts a fresh specimen at the present
    // position, taut unless the set-up leaves it slack.
    void MountSpecimen();
    int SpecimensMounted() const { return specimens_; }
    // A specimen is mounted and still carries load.
    bool SpecimenReady() const;
    // Holds the present position for `seconds`; returns the breaks.
    int Advance(double seconds, double now);
    // Seconds until the next break at the present position.
    double TimeToNextBreak() const;

    // ---- Mechanics ----
    double BendStress() const;       // MPa on the fibers between the faceplates
    double TensileStrain() const;    // fraction, of the mounted fiber
    double TensileStress() const;    // MPa in its glass
    double GlassLoad() const;        // N carried by its glass
    double GripSlip() const { return slipped_; }  // µm slid in the grips
    double Load() const;             // N on the load train's cell
    double Load(int channel) const;  // N on `channel`'s cell
    // One converter sample of `channel` at `now` (s).
    int Sample(int channel, double now);

private:
    double StressAtStrain(double strain, double alpha) const;
    // The tensile fiber's strain and loads at a carriage travel `travel`
    // (µm since mounting) with `slipped` µm slid in the grips, broken or not.
    double StrainAt(double travel, double slipped) const;
    double SolveStrain(double travel, double slipped) const;
    double GlassLoadAt(double strain) const;
    double SpecimenLoadAt(double strain) const;
    double Travel() const;  // µm since the specimen was mounted
    void SlipGrips();
    // Logs the fibers the last SetStress or Advance broke.
    void RecordBreaks(double now);
    // The stress the specimens carry at the present position, MPa.
    double PresentStress() const;
    double GlassArea() const;  // mm²
    double SpecimenLoad() const;
    double PullDistance() const;  // mm since the specimen was mounted
    // Draws the slips of a fresh strip specimen.
    void DrawStickSlip();
    // The strip force's share of its smooth trend at `x` mm into the coating.
    double StickSlip(double x) const;

    RigMode mode_;
    RigConstants k_;
    std::mt19937_64 random_;  // the specimens
    // The converter's noise draws on its own generator: it samples every
    // millisecond of real time, and must not make the specimens depend on
    // how long the program took between commands.
    std::mt19937_64 noise_;
    int64_t truePosition_;
    FiberPopulation fibers_;
    bool mounted_ = false;
    // A stripped or pulled-out specimen that the carriage took back: its
    // coating does not grow again, so it is done with.
    bool spent_ = false;
    int64_t mountPosition_ = 0;
    double specimenScale_ = 1;  // this specimen's strip or pullout force factor
    // The strip specimen's slips: the coating sticks from slipAt_[i] on and
    // lets go at slipAt_[i + 1], its force having fallen back by slipDrop_[i].
    std::vector<double> slipAt_;    // mm into the coating, rising
    std::vector<double> slipDrop_;  // fraction
    TensileSetup specimen_;     // the mounted tensile specimen's set-up
    double slipped_ = 0;        // µm it has slid in the grips
    int specimens_ = 0;
    // The converter asks for the strain every millisecond while the carriage
    // mostly stands between steps: the last solution is kept for the same
    // travel, slip and specimen.
    struct StrainMemo {
        double travel = -1;
        double slipped = -1;
        int specimen = -1;
        double strain = 0;
    };
    mutable StrainMemo strainMemo_;
    int loads_ = 0;  // bend: times fibers were put in
    double moveStart_ = 0;
    BreakTruthFile truth_{QString()};
    std::vector<TensileBreak> tensileBreaks_;
    double lastBreak_ = -1;
    double driftRate_ = 0;   // au/s
    double driftStart_ = 0;  // s, when the present rate began
    double driftSoFar_ = 0;  // au drifted before that
};
