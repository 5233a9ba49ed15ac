// The rows of the parameter table, in table order. Defaults and bounds are
// expressions evaluated at each run, so a bound can follow another
// parameter's current value.

#include "program/ProgramGlobals.h"
#include "program/DatasheetLayout.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"

namespace {

using namespace ParamFlag;
// Every row binds a member of the global Param through this alias, so each action reads and writes
// the live values directly.
Parameters& P = Param;

// Forwards one row to DoParameter, which does whatever ParameterState.action names at that moment;
// the key literal is read as UTF-8.
void Row(ParamRef value, const char* key, const QString& description, const PValue& def,
         const PValue& min, const PValue& max, const QString& units, uint32_t flags) {
    DoParameter(value, QString::fromUtf8(key), description, def, min, max, units, flags);
}

// Declares the five copy-special column rows with the given defaults. Each row may pick any
// datasheet column index from 0 to the column count less one, so with 17 columns the range is 0 to
// 16.
void CopySpecialRows(int d1, int d2, int d3, int d4, int d5) {
    static const char* const keys[5] = {"CopySpecialColumn1", "CopySpecialColumn2",
                                        "CopySpecialColumn3", "CopySpecialColumn4",
                                        "CopySpecialColumn5"};
    static const char* const ordinals[5] = {"1st", "2nd", "3rd", "4th", "5th"};
    const int defaults[5] = {d1, d2, d3, d4, d5};
    // Read on every call, so the bound follows the datasheet layout in force when the table runs.
    const int lastColumn = DatasheetColumnCount() - 1;
    for (int i = 0; i < 5; ++i)
        Row(&P.CopySpecialColumns[i], keys[i],
            QString::fromLatin1(ordinals[i]) + " column for copy special", defaults[i], 0,
            lastColumn, "", 0);
}

// How often a script runs and how many failed breaks it tolerates.
void AutoLoopRows() {
    // At least one loop, and at least one error tolerated; the defaults are 1 loop and 3 errors.
    Row(&P.AutoLoops, "AutoLoops", "Number of loops for automatic mode", 1, 1, 1000000, "", 0);
    Row(&P.AutoMaxErrorCount, "AutoMaxErrorCount",
        "Number of errors that cause termination of automatic mode", 3, 1, 100, "", 0);
}

// Where a script run is: on the disk at every break, so that it resumes.
void AutoCounterRows() {
    Row(&P.AutoLoopCount, "AutoLoopCount", "Loop count for next break", 1, 1, 1000000, "", 0);
    Row(&P.AutoIndex, "AutoIndex", "Index of next break", 1, 1, 1000000, "", 0);
}

void EveryTypeRows() {
    // The Rabbit program type gets a faster default step rate (5000 instead of 2000 per second)
    // and keeps that rate out of written configuration text. It also uses a COM port row instead
    // of an LPT port row.
    const bool sc = Prog.Rabbit;
    // NotWritten keeps the name out of configuration text only; it is still loaded from and saved
    // to the settings store.
    Row(&P.DataFileName, "DataFileName", "Data file name", "", "", "", "", NotWritten);
    // KeepOnReset makes ResetAll, ResetOne and the reset list pass this row by.
    Row(&P.MaxStepRate, "MaxStepRate", "Maximum step rate", sc ? 5000 : 2000, 100, 6000, "/s",
        KeepOnReset | (sc ? NotWritten : 0));
    Row(&P.SpecimenCount, "SpecimenCount", "Next specimen #", 1, 1, 1000000, "", 0);
    Row(&P.Noisy, "Noisy", "Noisy (click per step)", true, false, true, "", 0);
    // The upper bound is the step rate as it stands when this row runs. In a load pass that is the
    // value read just above, so with 2000 steps/s the range is 0 to 2000.
    Row(&P.HiCurrRate, "HiCurrRate", "Min rate for high current", 10, 0, P.MaxStepRate, "/s", 0);
    // Written to configuration text only when the program skips its startup zero.
    Row(&P.MicronsPerStep, "MicronsPerStep", "Microns per step", 1, 0.01, 100, "µm",
        Prog.SkipStartupZero ? 0 : NotWritten);
    Row(&P.ReverseSense, "ReverseSense", "Reverse motor sense", false, false, true, "", 0);
    // The default is the current value, so a reset never changes it. NeverStored makes a load keep
    // the value and a save skip it.
    Row(&P.DebugMode, "DebugMode", "Debug mode", P.DebugMode, false, true, "", NeverStored);
    Row(&P.LockKeyboardWhenMoving, "LockKeyboardWhenMoving",
        "Lock the keyboard while the motor is moving", false, false, true, "", 0);
    Row(&P.RepeatSounds, "RepeatSounds", "Repeats sounds to attract attention", 0, 0, 60, "", 0);
    // A program type has only one of the two port rows; both are kept on reset and left out of
    // configuration text.
    if (sc)
        Row(&P.COMnum, "COMnum", "COMnum", 0, 1, 10, "", NotWritten | KeepOnReset);
    else
        Row(&P.LPTnum, "LPTnum", "LPTnum", 0, 1, 10, "", NotWritten | KeepOnReset);
}

void FiberAndExperimentRows() {
    const bool bend = Prog.IsBendTest;
    // Full speed in µm/s, from values that earlier rows of this pass have already set: 2000
    // steps/s at 1 µm per step gives 2000. That figure is the default and the maximum of both
    // speed rows below.
    const double fullSpeed = P.MaxStepRate * P.MicronsPerStep;
    // For a bend test, the largest fiber diameter is the coating diameter as it stands before
    // BendRows reaches its own row in this pass. The coating row in turn takes this value as its
    // minimum.
    Row(&P.FiberDiameter, "FiberDiameter", "Fiber diameter", 125, 10,
        bend ? P.CoatingDiameter : 2000, "µm", 0);
    Row(&P.Modulus, "Modulus", "Fiber elastic modulus", 72, 10, 200, "GPa", 0);
    Row(&P.ModulusA, "ModulusA", "Fiber elastic modulus first order correction", bend ? 2.125 : 3.0,
        -6, 6, "", 0);
    Row(&P.ExptType, "ExptType", "Experiment type", 0, 0, 3, "", 0);
    Row(&P.ExptSpeed, "ExptSpeed", "Experiment speed", fullSpeed, 0.00001, fullSpeed, "µm/s", 0);
    Row(&P.ExptStressRate, "ExptStressRate", "Stress rate", 60, 0.0006, 6000, "MPa/s", 0);
    Row(&P.ExptStrainRate, "ExptStrainRate", "Strain rate", 50, 0.00005, 5000, "%/min", 0);
    Row(&P.PreloadType, "PreloadType", "Preload type", 0, 0, 3, "", 0);
    // The maximum is 300 times the modulus set just above, so the default of 72 GPa allows up to
    // 21600 MPa.
    Row(&P.PreloadStress, "PreloadStress", "Preload stress", 0, 0, P.Modulus * 30 * 10, "MPa", 0);
    Row(&P.PreloadStrain, "PreloadStrain", "Preload strain", 0, 0, 30, "%", 0);
    Row(&P.WaitBeforeBreak, "WaitBeforeBreak", "Wait this many seconds before initiating a break",
        0, 0, 86400, "s", 0);
    // Text rows bounded by " " and "~" are compared by character code. An empty entry sorts below
    // " " and is refused, while "Beep" lies between the bounds.
    Row(&P.BreakSound, "BreakSound", "Sound to play when fiber breaks", "Beep", " ", "~", "", 0);
    Row(&P.PreloadSpeedMode, "PreloadSpeedMode", "Preload speed type", 0, 0, 2, "", 0);
    Row(&P.PreloadUserSpeed, "PreloadUserSpeed", "User defined preload speed", fullSpeed, 1,
        fullSpeed, "µm/s", 0);
}

void BendRows() {
    Row(&P.TestingCount, "TestingCount", "Testing count", 1, 1, 40, "", 0);
    Row(&P.PreloadGap, "PreloadGap", "Preload gap", 0, 0, 100000, "µm", 0);
    Row(&P.LoadGap, "LoadGap", "Fiber load gap", 10, 5, 200, "mm", 0);
    Row(&P.GrooveAngle, "GrooveAngle", "Groove angle", 90, 45, 180, "°", 0);
    Row(&P.CoatingDiameter, "CoatingDiameter", "Coating diameter", 250, P.FiberDiameter, 2000, "µm",
        0);
    // The text bounds 0 and 0 are the same text, so validating a typed entry checks no range on
    // this row.
    Row(&P.GridColWidths, "GridColWidths", "Column widths",
        "500,500,300,600,600,800,800,800,800,900,800,800,800,800,2000,2000", 0, 0, "", NotWritten);
    Row(&P.GrooveDepth, "GrooveDepth", "Zero offset / groove depth", 0, 0, 100000, "µm", 0);
    Row(&P.InsertLength, "InsertLength", "Insert length for auto loader", 100, 10, 500, "mm", 0);
    Row(&P.SlackenLength, "SlackenLength", "Fiber slacken length for auto loader", 10, 5, 30, "mm",
        0);
    Row(&P.AutoScript, "AutoScript", "Automatic control script", "", " ", "~", "", NotWritten);
    // The default follows the program's own path, so a reset points back at its LOADER folder.
    Row(&P.AutoFileName, "AutoFileName", "Name of last automatic control script",
        Prog.AppPath + "/LOADER/", " ", "~", "", NotWritten);
    AutoLoopRows();
    Row(&P.WideLoader, "WideLoader", "True if using Wide or Extra Wide Loader option", false, false,
        true, "", 0);
    Row(&P.ExtraWideLoader, "ExtraWideLoader", "True if using Extra Wide Loader option", false,
        false, true, "", 0);
    // AlwaysDefault makes every load set true without reading the store and every save skip the
    // row. KeepOnReset leaves it out of resets.
    Row(&P.LoaderAttached, "LoaderAttached", "True if an Automatic Loader is attached", true, false,
        true, "", KeepOnReset | NotWritten | AlwaysDefault);
    Row(&P.AutoSendEmail, "AutoSendEmail", "Send e-mail if error or end of automatic mode", false,
        false, true, "", 0);
    Row(&P.AutoEmail, "AutoEmail", "E-mail address for error or end of automatic mode messages", "",
        " ", "~", "", 0);
    AutoCounterRows();
    Row(&P.EmailSend, "EmailSend", "Send email upon error or completion of automatic mode", false,
        false, true, "", 0);
    Row(&P.EmailSendEvery, "EmailSendEvery", "Send email after this many breaks", 0, 0, 100, "", 0);
    Row(&P.EmailSMTPServer, "EmailSMTPServer", "Address of your SMTP server", "", " ", "~", "", 0);
    Row(&P.EmailUsername, "EmailUsername", "Username for your account on your SMTP server", "", " ",
        "~", "", 0);
    // Encrypted: the value is saved enciphered and deciphered on load. It is never written to
    // configuration text and shows only as asterisks in the reset list.
    Row(&P.EmailPassword, "EmailPassword", "Password for your account on your SMTP server", "", " ",
        "~", "", Encrypted);
    Row(&P.EmailSMTPPort, "EmailSMTPPort", "Port number for your SMTP server (default 25)", 25, 0,
        32767, "", 0);
    Row(&P.EmailUseTLS, "EmailUseTLS", "Use a secure TLS connection to your SMTP server", false,
        false, true, "", 0);
    Row(&P.EmailFrom, "EmailFrom", "\"From\" email address - used for any delivery error messages",
        "", " ", "~", "", 0);
    Row(&P.EmailTo, "EmailTo", "Send email to this address(s)", "", " ", "~", "", 0);
    CopySpecialRows(14, 6, 9, 0, 0);
}

void LoadCellRows() {
    // The default is the current channel, converted to int. The text bounds still act as 0 and 2
    // when an entry is validated, since Number parses them.
    Row(&P.ADchannel, "ADchannel", "A/D converter channel", int(P.ADchannel), "0", "2", "",
        NotWritten);
    for (int channel = 0; channel < 3; ++channel) {
        // The row's value is the channel's calibration record as text, made
        // afresh for each run; what an action does to it is dropped.
        QString record =
            ParameterState.calibrationText ? ParameterState.calibrationText(channel) : QString();
        const QByteArray key = "CalibrationData" + QByteArray::number(channel);
        // Until the load cell has read the stored records there is nothing
        // to store: a blank would overwrite the channel's calibration.
        const uint32_t stored = ParameterState.calibrationText ? 0u : uint32_t(NeverStored);
        // NotFromFile keeps configuration and script lines off these rows, and NotWritten keeps
        // them out of written text, so the settings store is their only destination.
        Row(&record, key.constData(),
            "Load cell calibration for channel " + QString::number(channel), "", " ", "~", "",
            NotFromFile | NotWritten | stored);
    }
    Row(&P.SaveLoadTimeData, "SaveLoadTimeData", "Save load/time data", false, false, true, "", 0);
    Row(&P.SaveLoadTimePlots, "SaveLoadTimePlots", "Save load/time data", false, false, true, "",
        0);
    Row(&P.PlotsShowDots, "PlotsShowDots", "Show dots instead of just lines on plots", true, false,
        true, "", 0);
    Row(&P.AutoGotoLoadPos, "AutoGotoLoadPos",
        "Automatically go to load position after successful measurement", true, false, true, "", 0);
    // The strip-force and proof testers declare these keys again in their own
    // later block, whose defaults apply; a key has one row per program type,
    // or a reset would never settle and a refused entry would be taken by the
    // second row.
    if (!Prog.MavekType && !Prog.QuilloType)
        CopySpecialRows(16, 4, 11, 0, 0);
}

void TensionRows() {
    Row(&P.PreloadLoad, "PreloadLoad", "Preload load", 0, 0, 100, "N", 0);
    Row(&P.MinBreakLoad, "MinBreakLoad", "Minimum load for break detection", 5, 0.1, 50, "N", 0);
    Row(&P.BreakFactor, "BreakFactor", "Load drop factor for break detection", 0.5, 0.1, 0.9, "",
        0);
    Row(&P.CoatingEA, "CoatingEA", "Coating modulus x area", 0, 0, 100, "N", 0);
    Row(&P.GaugeLength, "GaugeLength", "Gauge length", 500, 10, 1000, "mm", 0);
    Row(&P.GridColWidths, "GridColWidths", "Column widths",
        "500,500,600,600,600,800,800,800,800,800,800,800,800,800,800,800,1000,2500", 0, 0, "",
        NotWritten);
    Row(&P.ComplianceFactor, "ComplianceFactor", "Compliance factor", 1.3, 1, 2, "", 0);
    Row(&P.MinServoLoad, "MinServoLoad", "Minimum load for servoing", 0.5, 0.01, 200, "N", 0);
    // The stored key carries a percent sign that the member name lacks. Lines and lookups must use
    // RATECALCULATION% after upper-casing.
    Row(&P.RateCalculationPct, "RateCalculation%", "% of break load used for rate calculations", 80,
        0, 90, "%", 0);
    // The tension tests run from scripts too.
    AutoLoopRows();
    AutoCounterRows();
}

void StripAndPulloutRows() {
    const bool strip = Prog.MavekType;
    // Strip-force programs (MavekType) pull 30 mm by default, the others 15 mm.
    Row(&P.PullLength, "PullLength", "Pull length", strip ? 30 : 15, 5, 500, "mm", 0);
    // Same key as in FiberAndExperimentRows, with its own default and twice full speed as its
    // maximum: 2000 steps/s at 1 µm per step allows 4000 µm/s.
    Row(&P.ExptSpeed, "ExptSpeed", "Experiment speed", strip ? 8333.33333 : 1234.0, 0.00001,
        2 * P.MaxStepRate * P.MicronsPerStep, "µm/s", 0);
    Row(&P.StartAnalysisPct, "StartAnalysis%", "Start of force analysis", strip ? 20 : 0, 0, 50,
        "%", 0);
    if (strip)
        CopySpecialRows(10, 2, 0, 0, 0);
    Row(&P.GridColWidths, "GridColWidths", "Column widths",
        "500,500,800,800,800,1000,1000,700,800,800,1000,2500", 0, 0, "", NotWritten);
    Row(&P.ThresholdForce, "ThresholdForce", "Threshold strip/pullout force", 0, 0, 100, "N", 0);
    // The minimum trails the start value set just above by 25 points, so a start of 20% needs a
    // stop of at least 45%.
    Row(&P.StopAnalysisPct, "StopAnalysis%", "Stop force analysis", 100, P.StartAnalysisPct + 25,
        100, "%", 0);
    // The strips and pullouts run from scripts too.
    AutoLoopRows();
    AutoCounterRows();
}

void ProofTesterRows() {
    Row(&P.GridColWidths, "GridColWidths", "Column widths",
        "500,500,300,600,600,800,800,800,800,800,800,800,800,2000,2000", 0, 0, "", NotWritten);
    CopySpecialRows(12, 4, 0, 0, 0);
}

}  // namespace

// Visits rows in a fixed order that the bounds rely on. A row that reads another parameter sees
// the value already set earlier in this pass, or the previous value for a row further on. The
// program-type flags choose which blocks run.
void RunParameterTable() {
    EveryTypeRows();
    if (Prog.IsBendTest || Prog.KortelType)
        FiberAndExperimentRows();
    if (Prog.IsBendTest)
        BendRows();
    else
        Row(&P.TestingCount, "TestingCount", "Testing count", 1, 1, 1, "",
            KeepOnReset | NotWritten | AlwaysDefault);
    if (Prog.LoadCellType)
        LoadCellRows();
    if (Prog.KortelType)
        TensionRows();
    if (Prog.MavekType || Prog.DraxoType)
        StripAndPulloutRows();
    if (Prog.QuilloType)
        ProofTesterRows();
}
