#pragma once
// The parameter table: every setting bound to its key, description, unit,
// default, range and flags, and the actions run over all of it.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <variant>

namespace ParamFlag {
inline constexpr uint32_t NeverStored = 8;
inline constexpr uint32_t NotFromFile = 64;
inline constexpr uint32_t KeepOnReset = 128;
inline constexpr uint32_t AlwaysDefault = 256;
inline constexpr uint32_t NotWritten = 512;
inline constexpr uint32_t SharedSection = 1024;
inline constexpr uint32_t Encrypted = 2048;
}  // namespace ParamFlag

enum class ParameterAction : int16_t {
    ResetAll = 1,
    ResetOne = 2,
    ListChanged = 3,
    LoadAll = 4,
    SetFromFile = 5,
    SetFromScript = 6,
    WriteAll = 7,
    WriteChanged = 8,
    SaveAll = 9,
    ValidateOne = 10,
    SaveOne = 12,  // the key named in targetName
};

// A default or a bound: text, Boolean or number.
class PValue {
public:
    PValue(const QString& text) : kind_(Kind::Text), text_(text) {}
    PValue(const char* text) : kind_(Kind::Text), text_(QString::fromUtf8(text)) {}
    PValue(bool value) : kind_(Kind::Bool), number_(value ? 1 : 0) {}
    PValue(int value) : kind_(Kind::Number), number_(value) {}
    PValue(double value) : kind_(Kind::Number), number_(value) {}

    bool IsText() const { return kind_ == Kind::Text; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    double Number() const;
    // Plain text: Booleans "True"/"False", numbers as plain decimal text.
    QString Text() const;

private:
    enum class Kind { Text, Bool, Number };
    Kind kind_;
    QString text_;
    double number_ = 0;
};

// The live variable a row is bound to.
using ParamRef = std::variant<QString*, bool*, int16_t*, int32_t*, float*, double*>;

// The one record every run of the table works on.
struct ParameterStateRecord {
    ParameterAction action = ParameterAction::LoadAll;
    QString targetName;  // upper-cased key for ResetOne and ValidateOne
    QString message;
    QString candidate;  // offered for validation; the current value after a refusal
    bool errorFlag = false;
    QString lineName;  // a configuration or script line's name and value
    QString lineValue;
    int16_t lineStatus = 0;  // 0 no row matched, 1 set, 3 out of range
    int16_t counter = 0;
    QString* output = nullptr;  // the configuration text being written
    QString resetList;
    // Serialises a load-cell channel's calibration record for its row; set by
    // the load-cell module, empty text until then.
    std::function<QString(int channel)> calibrationText;
};
extern ParameterStateRecord ParameterState;

// Performs the current action on one row.
void DoParameter(ParamRef value, const QString& key, const QString& description,
                 const PValue& defaultValue, const PValue& minimum, const PValue& maximum,
                 const QString& units, uint32_t flags);

// Calls DoParameter for every row of the running program type, in order.
void RunParameterTable();

void LoadParameters();
void SaveParameters();
// Stores the named parameters and has the store write them to the disk at
// once, for values that must outlive a program that is killed (the loop and
// break of an unattended run). False when the store could not write them.
bool StoreParametersNow(const QStringList& keys);
void ResetParameters();
void ResetSingleParameter(const QString& key);
// Validates and assigns a typed value; true when the entry was rejected.
// `text` is the text box's text; after a rejection it holds the current value.
bool profValidate(const QString& key, QString& text);

// The text form of a bound variable's value, as stored and written.
QString ValueText(const ParamRef& value);
