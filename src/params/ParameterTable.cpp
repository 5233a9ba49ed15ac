/*
 * Runs each parameter action over the table. A caller sets ParameterState.action and the fields
 * that action reads, then calls RunParameterTable, and DoParameter handles every row the catalogue
 * declares. Rows bind live variables through ParamRef and move values as text, converting them in
 * the variable's own type, while PValue carries each row's default and bounds. Depending on the
 * action, a row is reset, listed, loaded from or saved to the settings store, set from a
 * configuration or script line, written as configuration text, or validated. Results come back
 * through the shared record: message, errorFlag, candidate, lineStatus, resetList, output and
 * counter.
 */
#include "params/ParameterTable.h"

#include <cmath>
#include <limits>

#include "seams/Services.h"
#include "params/Cipher.h"
#include "params/NumberText.h"
#include "program/Settings.h"
#include "params/Utilities.h"

// The only state that all table passes share. Callers fill in the action and its inputs, run the
// table, then read the results back from this record.
ParameterStateRecord ParameterState;

// Text is parsed as a number and counts as 0 when it is not one, so the text bound "2" reads as 2
// and "~" as 0.
double PValue::Number() const {
    if (kind_ != Kind::Text)
        return number_;
    double value = 0;
    return IsNumeric(text_, &value) ? value : 0;
}

// Booleans print through BoolText and numbers through NumberText.
QString PValue::Text() const {
    switch (kind_) {
        case Kind::Text:
            return text_;
        case Kind::Bool:
            return BoolText(number_ != 0);
        case Kind::Number:
            return NumberText(number_);
    }
    return QString();
}

namespace {

bool IsTextRef(const ParamRef& ref) {
    return std::holds_alternative<QString*>(ref);
}
bool IsBoolRef(const ParamRef& ref) {
    return std::holds_alternative<bool*>(ref);
}
// Numeric here means int16, int32, float or double.
bool IsNumericRef(const ParamRef& ref) {
    return !IsTextRef(ref) && !IsBoolRef(ref);
}

// A text variable counts as its parsed number, or as 0 when it holds none.
double RefNumber(const ParamRef& ref) {
    return std::visit(
        [](auto* v) -> double {
            using T = std::remove_pointer_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                double n = 0;
                return IsNumeric(*v, &n) ? n : 0;
            } else {
                return double(*v);
            }
        },
        ref);
}

// A 32-bit integer conversion: rounds halves to even, refuses what does not
// fit the target.
template <typename Int>
bool ToInteger(double value, Int& out) {
    // Rounds in the current floating-point rounding mode, so under the default 2.5 gives 2 and 3.5
    // gives 4. A value such as 40000 is refused for int16.
    const double rounded = std::nearbyint(value);
    if (rounded < double(std::numeric_limits<Int>::min()) ||
        rounded > double(std::numeric_limits<Int>::max()))
        return false;
    out = Int(rounded);
    return true;
}

enum class Conversion { Assigned, NotConvertible, DoesNotFit };

// A number written out in full that is too large for any double: out of
// range, not a word that is no number at all.
bool TooLargeANumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Only a failed parse that still yields an infinity counts as too large.
    return !ok && std::isinf(value);
}

// Assigns text to the variable in its own type. A text that is no value of
// the type leaves the variable unchanged, and so does a number too large for
// it, which the caller reports as out of range.
Conversion Convert(const ParamRef& ref, const QString& text) {
    // Integers pass through int32 first, then the target type: 70000 fits int32 but is refused for
    // int16, and 3e9 is refused at the first step. Floats beyond the largest float, such as 1e39,
    // do not fit, while doubles take any parsed number.
    return std::visit(
        [&text](auto* v) -> Conversion {
            using T = std::remove_pointer_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                *v = text;
                return Conversion::Assigned;
            } else if constexpr (std::is_same_v<T, bool>) {
                return TextToBool(text, *v) ? Conversion::Assigned : Conversion::NotConvertible;
            } else {
                double number = 0;
                if (!IsNumeric(text, &number))
                    return TooLargeANumber(text) ? Conversion::DoesNotFit
                                                 : Conversion::NotConvertible;
                if constexpr (std::is_integral_v<T>) {
                    int32_t wide = 0;
                    return ToInteger(number, wide) && ToInteger(double(wide), *v)
                               ? Conversion::Assigned
                               : Conversion::DoesNotFit;
                } else if constexpr (std::is_same_v<T, float>) {
                    if (std::fabs(number) > double(std::numeric_limits<float>::max()))
                        return Conversion::DoesNotFit;
                    *v = float(number);
                    return Conversion::Assigned;
                } else {
                    *v = number;
                    return Conversion::Assigned;
                }
            }
        },
        ref);
}

bool AssignText(const ParamRef& ref, const QString& text) {
    return Convert(ref, text) == Conversion::Assigned;
}

// Text variables and text defaults go over as text. Otherwise the default's number goes through
// NumberText, so numbers and Booleans share one conversion path.
void AssignDefault(const ParamRef& ref, const PValue& value) {
    if (IsTextRef(ref) || value.IsText())
        AssignText(ref, value.Text());
    else
        AssignText(ref, NumberText(value.Number()));
}

// Whether the variable holds its default, compared in the variable's type.
bool EqualsDefault(const ParamRef& ref, const PValue& defaultValue) {
    return std::visit(
        [&](auto* v) -> bool {
            using T = std::remove_pointer_t<decltype(v)>;
            // Works on a copy so the default meets the same conversion the variable would. A
            // default that does not convert leaves the copy as it was, so it counts as equal.
            T converted = *v;
            AssignDefault(ParamRef(&converted), defaultValue);
            return converted == *v;
        },
        ref);
}

// <0, 0, >0 as the variable is below, at or above the bound. Texts compare
// by character code, numbers as numbers in the variable's own precision: a
// single-precision value set to its bound (0.00005) is that bound, although
// the float lies a little below the double.
int CompareToBound(const ParamRef& ref, const PValue& bound) {
    if (IsTextRef(ref))
        return QString::compare(*std::get<QString*>(ref), bound.Text());
    // Numeric variables compare as numbers even when the bound is text, which Number parses.
    const double a = RefNumber(ref);
    const double b =
        std::holds_alternative<float*>(ref) ? double(ToSingle(bound.Number())) : bound.Number();
    return a < b ? -1 : a > b ? 1 : 0;
}

bool OutsideBounds(const ParamRef& ref, const PValue& minimum, const PValue& maximum) {
    return CompareToBound(ref, minimum) < 0 || CompareToBound(ref, maximum) > 0;
}

// A value as the reset list shows it; a secret shows as asterisks only.
QString ShownText(const QString& text, bool secret = false) {
    // Empty text shows as two quote marks, and text over 20 characters shows its first 20 followed
    // by three dots.
    if (text.isEmpty())
        return QStringLiteral("\"\"");
    if (secret)
        return QStringLiteral("********");
    if (text.size() > 20)
        return text.left(20) + "...";
    return text;
}

QString DefaultText(const ParamRef& ref, const PValue& defaultValue) {
    return std::visit(
        [&](auto* v) -> QString {
            // Builds the default in the variable's own type so it prints as a stored value would;
            // a Boolean default, for example, prints through BoolText rather than as 1.
            auto converted = *v;
            AssignDefault(ParamRef(&converted), defaultValue);
            return ValueText(ParamRef(&converted));
        },
        ref);
}

// Callers pass a name that is already upper-cased; only the row key is upper-cased here.
bool KeyMatches(const QString& key, const QString& upperName) {
    return key.toUpper() == upperName;
}

enum class Verdict { Accepted, NotANumber, OutOfRange };

// Assigns an entry typed for the row when it is acceptable. Numbers are
// checked against the bounds unless they are equal or inverted.
Verdict AssignEntry(const ParamRef& value, const QString& entry, const PValue& minimum,
                    const PValue& maximum) {
    // Text and Boolean rows take the entry first, and a Boolean entry that does not convert is
    // reported as out of range. A text is range-checked only when the minimum's text sorts before
    // the maximum's, and a refused text restores the old value.
    if (!IsNumericRef(value)) {
        const QString old = ValueText(value);
        if (!AssignText(value, entry))
            return Verdict::OutOfRange;
        if (IsTextRef(value) && minimum.Text() < maximum.Text() &&
            OutsideBounds(value, minimum, maximum)) {
            AssignText(value, old);
            return Verdict::OutOfRange;
        }
        return Verdict::Accepted;
    }
    double number = 0;
    if (!IsNumeric(entry, &number))
        return Verdict::NotANumber;
    const double lo = minimum.Number(), hi = maximum.Number();
    // Equal or inverted bounds turn the check off, so bounds of 1 and 1 accept any number here.
    if (lo < hi && (number < lo || number > hi))
        return Verdict::OutOfRange;
    // The parsed number goes back through NumberText, so integer targets round it and refuse what
    // does not fit, which is reported as out of range.
    return AssignText(value, NumberText(number)) ? Verdict::Accepted : Verdict::OutOfRange;
}

void Validate(const ParamRef& value, const QString& description, const PValue& minimum,
              const PValue& maximum, const QString& units) {
    ParameterStateRecord& s = ParameterState;
    const Verdict verdict = AssignEntry(value, s.candidate, minimum, maximum);
    // A non-empty message tells profValidate that some row matched, so even an accepted entry sets
    // it to the description.
    s.errorFlag = verdict != Verdict::Accepted;
    switch (verdict) {
        case Verdict::Accepted:
            s.message = description;
            break;
        case Verdict::NotANumber:
            s.message = description + " must be a number";
            break;
        case Verdict::OutOfRange:
            s.message = description + " is outside the range " + minimum.Text() + " to " +
                        maximum.Text() + " " + units;
            break;
    }
    if (s.errorFlag)
        s.candidate = ValueText(value);
}

void ReportLineOutOfRange(const PValue& minimum, const PValue& maximum, const QString& units) {
    ParameterStateRecord& s = ParameterState;
    // 3 marks the line as out of range, replacing the 1 that SetFromLine set before converting.
    s.lineStatus = 3;
    MsgBox("Parameter " + s.lineName + "- the value given (" + s.lineValue +
               ") is outside the permitted range\r\nof " + minimum.Text() + " to " +
               maximum.Text() + " " + units,
           Mb::Critical);
}

void SetFromLine(const ParamRef& value, const PValue& minimum, const PValue& maximum,
                 const QString& units, bool fromFile) {
    ParameterStateRecord& s = ParameterState;
    // Set before converting, so a matched line reads 1 unless it ends out of range (3), while a
    // line that no row took keeps 0.
    s.lineStatus = 1;
    std::visit(
        [&](auto* v) {
            const auto old = *v;
            // A number the variable cannot hold is out of range, shown as given.
            // In a configuration file a text that does not convert leaves the
            // value and the line still counts; a script would run on with the
            // old value unnoticed, so there it is refused the same way.
            const Conversion conversion = Convert(value, s.lineValue);
            const bool noNumberInScript = !fromFile && IsNumericRef(value) &&
                                          conversion == Conversion::NotConvertible;
            if (conversion == Conversion::DoesNotFit || noNumberInScript) {
                ReportLineOutOfRange(minimum, maximum, units);
                return;
            }
            // A refused value is shown as the line gave it: written out in
            // full, 1e308 would be 309 digits.
            const QString given = s.lineValue;
            if (fromFile)
                s.lineValue = ValueText(value);
            // Booleans have no range to check.
            if (IsBoolRef(value))
                return;
            if (OutsideBounds(value, minimum, maximum)) {
                *v = old;
                s.lineValue = given;
                ReportLineOutOfRange(minimum, maximum, units);
            }
        },
        value);
}

void WriteLine(const ParamRef& value, const QString& key) {
    ParameterStateRecord& s = ParameterState;
    // Text values are trimmed, a blank becomes one space, and a value containing a space is quoted
    // unless it already starts with a quote: Beep tone becomes "Beep tone".
    QString text = ValueText(value);
    if (IsTextRef(value)) {
        text = text.trimmed();
        if (text.isEmpty())
            text = QStringLiteral(" ");
        if (text.contains(' ') && !text.startsWith('"'))
            text = '"' + text + '"';
    }
    if (s.output)
        *s.output += (key + " " + text).trimmed() + "\r\n";
    // Counts every written row, even when no output text is attached.
    ++s.counter;
}

}  // namespace

// Integer types print through QString::number, floats through FloatText.
QString ValueText(const ParamRef& value) {
    return std::visit(
        [](auto* v) -> QString {
            using T = std::remove_pointer_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                return *v;
            else if constexpr (std::is_same_v<T, bool>)
                return BoolText(*v);
            else if constexpr (std::is_same_v<T, float>)
                return FloatText(*v);
            else if constexpr (std::is_same_v<T, double>)
                return NumberText(*v);
            else
                return QString::number(*v);
        },
        value);
}

void DoParameter(ParamRef value, const QString& key, const QString& description,
                 const PValue& defaultValue, const PValue& minimum, const PValue& maximum,
                 const QString& units, uint32_t flags) {
    using namespace ParamFlag;
    ParameterStateRecord& s = ParameterState;
    // Rows without SharedSection read and save in the program's own section of the settings store.
    const bool inProgramSection = !(flags & SharedSection);
    switch (s.action) {
        case ParameterAction::ResetAll:
            // Rows already at their default are skipped, so a reset touches only changed values.
            if (!(flags & KeepOnReset) && !EqualsDefault(value, defaultValue))
                AssignDefault(value, defaultValue);
            break;
        case ParameterAction::ResetOne:
            // The message is set only when a value actually changes.
            if (KeyMatches(key, s.targetName) && !(flags & KeepOnReset) &&
                !EqualsDefault(value, defaultValue)) {
                s.message = description;
                AssignDefault(value, defaultValue);
            }
            break;
        case ParameterAction::ListChanged:
            // Uses the same skip rules as ResetAll, so the list shows exactly what the reset will
            // change; entries are separated by carriage returns.
            if (!(flags & KeepOnReset) && !EqualsDefault(value, defaultValue)) {
                const bool secret = (flags & Encrypted) != 0;
                s.resetList += key + " from " + ShownText(ValueText(value), secret) + " to " +
                               ShownText(DefaultText(value, defaultValue), secret) + "\r";
            }
            break;
        case ParameterAction::LoadAll: {
            // The default is assigned first and also passed to the store as the fallback, so a key
            // missing there keeps the default.
            AssignDefault(value, defaultValue);
            // A row that is never stored has nothing of its own to read back.
            if (flags & (AlwaysDefault | NeverStored))
                break;
            QString text = GetSettingValue(inProgramSection, key, ValueText(value));
            if (flags & Encrypted)
                text = DecryptText(text, CipherKeyText());
            AssignText(value, text);  // a text that does not convert keeps the default
            break;
        }
        case ParameterAction::SetFromFile:
        case ParameterAction::SetFromScript:
            // The line's name is upper-cased here before matching, so a line may use any case.
            if (!(flags & NotFromFile) && KeyMatches(key, s.lineName.toUpper()))
                SetFromLine(value, minimum, maximum, units,
                            s.action == ParameterAction::SetFromFile);
            break;
        case ParameterAction::WriteAll:
        case ParameterAction::WriteChanged:
            // Configuration files are plain text: an enciphered value stays out.
            if (flags & (NotWritten | NeverStored | Encrypted))
                break;
            // WriteChanged writes only rows that differ from their default; WriteAll writes every
            // remaining row.
            if (s.action == ParameterAction::WriteChanged && EqualsDefault(value, defaultValue))
                break;
            WriteLine(value, key);
            break;
        case ParameterAction::SaveAll:
        case ParameterAction::SaveOne: {
            if (flags & (AlwaysDefault | NeverStored))
                break;
            // SaveOne stores only the row whose key matches targetName.
            if (s.action == ParameterAction::SaveOne && !KeyMatches(key, s.targetName))
                break;
            QString text = ValueText(value);
            if (flags & Encrypted)
                text = EncryptText(text, CipherKeyText());
            SaveSettingValue(inProgramSection, key, text);
            break;
        }
        case ParameterAction::ValidateOne:
            if (KeyMatches(key, s.targetName))
                Validate(value, description, minimum, maximum, units);
            break;
        default:
            MsgBox("Unknown action in DoParameter in module ProfileStuff", Mb::Critical);
    }
}

void LoadParameters() {
    ParameterState.action = ParameterAction::LoadAll;
    RunParameterTable();
}

void SaveParameters() {
    ParameterState.action = ParameterAction::SaveAll;
    RunParameterTable();
}

// Runs one full table pass per key, each saving only its matching row, then flushes. An unknown
// key is passed over silently.
bool StoreParametersNow(const QStringList& keys) {
    ParameterStateRecord& s = ParameterState;
    for (const QString& key : keys) {
        s.targetName = key.toUpper();
        s.action = ParameterAction::SaveOne;
        RunParameterTable();
    }
    return Svc().settings->Flush();
}

void ResetParameters() {
    ParameterStateRecord& s = ParameterState;
    s.resetList.clear();
    // Two passes: the first only lists what would change, and the second changes it after a Yes.
    // Both skip the same rows.
    s.action = ParameterAction::ListChanged;
    RunParameterTable();
    if (s.resetList.isEmpty()) {
        MsgBox("No parameters need to be reset to their default values");
        return;
    }
    const int answer = MsgBox(
        "The following parameters will be reset:\r\r" + s.resetList + "\rDo you want to continue?",
        Mb::YesNo, "RESET PARAMETERS");
    if (answer != Mb::Yes)
        return;
    s.action = ParameterAction::ResetAll;
    RunParameterTable();
}

void ResetSingleParameter(const QString& key) {
    ParameterStateRecord& s = ParameterState;
    // An empty message after the pass means no row reported a reset.
    s.targetName = key.toUpper();
    s.message.clear();
    s.action = ParameterAction::ResetOne;
    RunParameterTable();
    if (s.message.isEmpty())
        MsgBox("Reset single parameter failed - was not recognised", Mb::Critical, "BUG!");
}

bool profValidate(const QString& key, QString& text) {
    ParameterStateRecord& s = ParameterState;
    s.targetName = key.toUpper();
    s.message.clear();
    // The candidate goes in as the entry and, after a refusal, comes back holding the current
    // value.
    s.candidate = text;
    s.errorFlag = false;
    s.action = ParameterAction::ValidateOne;
    RunParameterTable();
    if (s.message.isEmpty()) {
        MsgBox("NO SUCH PARAMETER NAME\r\rParameter " + key + " not found!", Mb::Critical,
               "ERROR CALLING profValidate IN MODULE ProfileStuff");
        // An unknown key counts as rejected, so the caller treats it like a bad entry.
        return true;
    }
    if (s.errorFlag) {
        MsgBox(s.message, Mb::Critical, "BAD VALUE");
        text = s.candidate;
        return true;
    }
    return false;
}
