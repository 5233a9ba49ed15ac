/*
 * Runs the operator's text lines against a ControllerModel and its ScRig. OperatorCommand
 * collapses the line's whitespace, takes the first word as the command and dispatches: switch
 * names map to bool fields of the rig, the tensile specimen words go to SetUpSpecimen, and the
 * rest call rig or model setters once their arguments pass checks. Each branch checks before it
 * changes anything, so a line either changes state and answers "ok" with OperatorTruth's snapshot,
 * or answers "error: " with a reason and leaves everything as it was. OperatorTruth reads the
 * model and rig into name=value fields, adding those of the apparatus in use.
 */
#include "sim/sc/OperatorPanel.h"

#include <QList>
#include <cmath>
#include <vector>

#include "sim/sc/ControllerModel.h"

namespace {

// N per kg, as the program converts calibration masses.
constexpr double kGravity = 9.81;

// "on"/"off" into `out`; false for anything else.
bool ParseSwitch(const QByteArray& word, bool& out) {
    // "1" and "0" are taken as well as the words.
    if (word == "on" || word == "1") {
        out = true;
        return true;
    }
    if (word == "off" || word == "0") {
        out = false;
        return true;
    }
    return false;
}

QByteArray Number(double value, int decimals) {
    // +inf prints "inf"; -inf and NaN both fail the test and print "nan".
    if (!std::isfinite(value))
        return value > 0 ? "inf" : "nan";
    return QByteArray::number(value, 'f', decimals);
}

QByteArray Error(const QByteArray& why) {
    return "error: " + why;
}

// The switch of `rig` that `name` works, or nullptr.
bool* SwitchNamed(ScRig& rig, const QByteArray& name) {
    // The pointer is into the rig itself, so the caller's write flips the switch directly.
    if (name == "local")
        return &rig.localControl;
    if (name == "disable")
        return &rig.disableSwitch;
    if (name == "jog+")
        return &rig.jogPlus;
    if (name == "jog-")
        return &rig.jogMinus;
    if (name == "key")
        return &rig.key;
    return nullptr;
}

}  // namespace

QByteArray OperatorTruth(ControllerModel& model) {
    ScRig& rig = model.Rig();
    const RigConstants& k = rig.Constants();
    // Fields come in a fixed order; the input byte is two hex digits, so 5 prints "05".
    QByteArray truth = "state=" + QByteArray::number(model.State());
    truth += " counter=" + QByteArray::number(model.Counter());
    truth += " true=" + QByteArray::number(rig.TruePosition());
    truth += " inputs=" + QByteArray::number(model.InputByte(), 16).rightJustified(2, '0');
    truth += " local=" + QByteArray::number(int(rig.localControl));
    truth += " disable=" + QByteArray::number(int(rig.disableSwitch));
    truth += " jog+=" + QByteArray::number(int(rig.jogPlus));
    truth += " jog-=" + QByteArray::number(int(rig.jogMinus));
    truth += " key=" + QByteArray::number(int(rig.key));
    if (rig.Mode() == RigMode::Bend) {
        // Steps times micrometres per step over 1000: 2000 steps at 0.5 gives "1.000".
        const double separation = double(rig.TruePosition()) * k.micronsPerStep / 1000;
        truth += " separation=" + Number(separation, 3);
        truth += " stress=" + Number(rig.BendStress(), 0);
    }
    if (rig.Mode() == RigMode::Tensile) {
        const double strain = rig.TensileStrain();
        truth += " specimens=" + QByteArray::number(rig.SpecimensMounted());
        truth += " strain=" + Number(strain, 6);
        truth += " stress=" + Number(rig.TensileStress(), 1);
        truth += " glass=" + Number(rig.GlassLoad(), 3);
        // Strain times gauge length times 1000: strain 0.01 on a 100 mm gauge gives "1000.0".
        truth += " extension=" + Number(strain * rig.Specimen().gaugeLength * 1000, 1);
        truth += " slipped=" + Number(rig.GripSlip(), 1);
    }
    // The strip and pullout apparatus show the same two extra fields.
    if (rig.Mode() == RigMode::Strip || rig.Mode() == RigMode::Pullout) {
        truth += " specimens=" + QByteArray::number(rig.SpecimensMounted());
        truth += " spacing=" + QByteArray::number(model.RecordSpacing());
    }
    truth += " fibers=" + QByteArray::number(rig.UnbrokenFibers());
    truth += " breaks=" + QByteArray::number(model.BreaksRecorded());
    truth += " load=" + Number(rig.Load(), 3);
    truth += " drift=" + Number(rig.ZeroDrift(), 3);
    return truth;
}

namespace {

// Reads words[1..] as numbers into `values`; false unless there are between
// `least` and values.size() of them, all finite and not negative.
bool Amounts(const QList<QByteArray>& words, std::vector<double>& values, size_t least) {
    // words[0] is the command name, so the numbers are the rest; split always yields at least one
    // word, so this never wraps below zero.
    const size_t given = size_t(words.size()) - 1;
    if (given < least || given > values.size())
        return false;
    for (size_t i = 0; i < given; ++i) {
        bool valid = false;
        // Numbers read before a bad one are already written into `values`; callers refuse the
        // whole line then, so nothing uses them.
        values[i] = words[qsizetype(i) + 1].toDouble(&valid);
        if (!valid || !std::isfinite(values[i]) || values[i] < 0)
            return false;
    }
    return true;
}

bool IsSpecimenLine(const QByteArray& name) {
    for (const char* known : {"slack", "seat", "slip", "coating", "gauge", "strength", "mount"})
        if (name == known)
            return true;
    return false;
}

// Runs one of the operator's lines that set up the next tensile specimen
// (IsSpecimenLine); returns why it was refused, empty when done.
QByteArray SetUpSpecimen(ScRig& rig, const QList<QByteArray>& words) {
    const QByteArray& name = words.front();
    // Any specimen word on another apparatus is refused before its arguments are looked at.
    if (rig.Mode() != RigMode::Tensile)
        return name + " works on the tensile apparatus only";
    TensileSetup& next = rig.NextSpecimen();
    std::vector<double> v(3, 0.0);
    if (name == "slack") {
        if (!Amounts(words, v, 1) || words.size() != 2 || v[0] > 100)
            return QByteArray("slack takes millimetres from 0 to 100");
        next.slack = v[0];
    } else if (name == "seat") {
        // One or two numbers; the newton limit is checked only when it is given, because v[1] is
        // left at 0 otherwise.
        if (!Amounts(words, v, 1) || words.size() > 3 || v[0] > 5000 ||
            (words.size() == 3 && (v[1] <= 0 || v[1] > 100)))
            return QByteArray(
                "seat takes micrometres (at most 5000) and newtons above 0 (at most 100)");
        next.seatTravel = v[0];
        if (words.size() == 3)
            next.seatLoad = v[1];
    } else if (name == "slip") {
        if (words.size() == 2 && words[1] == "off") {
            next.slipLoad = 0;
            return QByteArray();
        }
        // Two or three numbers; with only two, v[2] stays at its starting 0, so the load holds
        // level at each slip.
        if (!Amounts(words, v, 2) || v[0] <= 0 || v[0] > 1000 || v[1] > 100000 || v[2] > 1)
            return QByteArray(
                "slip takes newtons (above 0, at most 1000), micrometres and a drop from 0 to 1, "
                "or off");
        next.slipLoad = v[0];
        next.slipTravel = v[1];
        next.slipDrop = v[2];
    } else if (name == "coating") {
        if (!Amounts(words, v, 1) || words.size() != 2 || v[0] > 100000)
            return QByteArray("coating takes newtons per unit strain from 0 to 100000");
        next.coatingEA = v[0];
    } else if (name == "gauge") {
        if (!Amounts(words, v, 1) || words.size() != 2 || v[0] < 1 || v[0] > 10000)
            return QByteArray("gauge takes millimetres from 1 to 10000");
        next.gaugeLength = v[0];
    } else if (name == "strength") {
        if (words.size() == 2 && words[1] == "off") {
            next.forcedStrength = 0;
            return QByteArray();
        }
        if (!Amounts(words, v, 1) || words.size() != 2 || v[0] <= 0)
            return QByteArray("strength takes MPa above 0, or off");
        next.forcedStrength = v[0];
    } else if (name == "mount") {
        if (words.size() != 1)
            return QByteArray("mount takes nothing");
        // Settings made before this line apply to the specimen mounted here.
        rig.MountSpecimen();
    }
    return QByteArray();
}

}  // namespace

QByteArray OperatorCommand(ControllerModel& model, QByteArrayView line) {
    // simplified collapses runs of spaces, so "  load   5 " becomes "load" and "5"; an empty line
    // yields one empty word and is treated as show.
    const QList<QByteArray> words = line.toByteArray().simplified().split(' ');
    const QByteArray& name = words.front();
    ScRig& rig = model.Rig();
    auto ok = [&] { return "ok " + OperatorTruth(model); };
    if (name.isEmpty() || name == "show")
        return ok();
    if (bool* target = SwitchNamed(rig, name)) {
        bool on = false;
        if (words.size() != 2 || !ParseSwitch(words[1], on))
            return Error(name + " takes on or off");
        *target = on;
        return ok();
    }
    if (name == "pause") {
        if (words.size() != 1)
            return Error("pause takes nothing");
        model.PressPause();
        return ok();
    }
    if (name == "load" || name == "mass") {
        // A mass is turned into newtons before the 1000 N limit, so at most about 101.9 kg is
        // accepted; 2 kg hangs 19.62 N.
        const bool kilograms = name == "mass";
        bool valid = false;
        const double amount = words.size() >= 2 ? words[1].toDouble(&valid) : 0;
        int channel = -1;
        // The channel is read only when the amount parsed; without one it stays -1, which Hang is
        // given as is.
        if (valid && words.size() == 3)
            channel = words[2].toInt(&valid);
        const double newtons = kilograms ? amount * kGravity : amount;
        // A load may be negative, a mass may not.
        if (!valid || words.size() > 3 || !std::isfinite(newtons) || std::abs(newtons) > 1000 ||
            (kilograms && amount < 0) || channel < -1 || channel > 2)
            return Error(kilograms
                             ? "mass takes kilograms (at most 1000 N) and a channel from 0 to 2"
                             : "load takes newtons between -1000 and 1000 and a channel "
                               "from 0 to 2");
        rig.Hang(newtons, channel);
        return ok();
    }
    if (name == "drift") {
        bool valid = false;
        const double rate = words.size() == 2 ? words[1].toDouble(&valid) : 0;
        if (!valid || !std::isfinite(rate) || std::abs(rate) > 100)
            return Error("drift takes au per second between -100 and 100");
        // The drift is anchored at the model's current time, so it counts from this line on.
        rig.SetZeroDrift(rate, model.Time());
        return ok();
    }
    if (IsSpecimenLine(name)) {
        const QByteArray why = SetUpSpecimen(rig, words);
        return why.isEmpty() ? ok() : Error(why);
    }
    if (name == "spacing") {
        bool valid = false;
        const int steps = words.size() == 2 ? words[1].toInt(&valid) : 0;
        if (!valid || steps < 0 || steps > 0xFFFF)
            return Error("spacing takes steps between records from 0 to 65535");
        model.SetRecordSpacing(steps);
        return ok();
    }
    if (name == "fibers") {
        bool valid = false;
        const int count = words.size() == 2 ? words[1].toInt(&valid) : 0;
        // The apparatus is checked before the count, so on other apparatus the mode error wins
        // even when the count is bad too.
        if (rig.Mode() != RigMode::Bend)
            return Error("fibers are put in by hand on the bend apparatus only");
        if (!valid || count < 0 || count > 40)
            return Error("fibers takes a count from 0 to 40");
        rig.LoadFibers(count);
        return ok();
    }
    // Any other first word changes nothing.
    return Error("unknown command '" + name + "'");
}
