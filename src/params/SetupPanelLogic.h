#pragma once
// The rules behind the experiment set-up panel and the preload speed window:
// which parameter each field edits in the running program type, the texts the
// fields show, the rate and preload choices, and where the focus goes next.
// No widgets here; the panel shows what these functions decide.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

enum class PanelField {
    txtDf,
    txtDc,
    txtEo,
    txtEa,
    txtSpecimenCount,
    txtTestingCount,
    txtLoadGap,
    txtGrooveAngle,
    txtZo,
    txtRate0,
    txtRate1,
    txtRate2,
    txtPreload0,
    txtPreload1,
    txtPreload2,
};
inline constexpr int kPanelFieldCount = 15;

// What a field edits in the running program type: a parameter key, nothing,
// or (for a type the field was never made for) an information box.
struct FieldBinding {
    QString key;        // empty when the field edits nothing
    QString unhandled;  // the information box's text, when set
};
FieldBinding BindingFor(PanelField field);

// Validates a field's typed text through the parameter table. Returns true
// when the entry is rejected (the focus stays); `text` then holds the
// stored value again. An unbound field accepts anything and changes nothing.
bool ValidatePanelField(PanelField field, QString& text);

// What the panel shows after filling from the parameter table.
struct PanelTexts {
    // The text of each field; no value means the field is left as it was.
    std::array<std::optional<QString>, kPanelFieldCount> fields;
    std::optional<int> rateOption;     // optRate index to select
    std::optional<int> preloadOption;  // optPreload index to select
    QString positionToolTip;
};
PanelTexts StuffTextBoxes();

// The three rate (or preload) fields that are enabled for a choice.
std::array<bool, 3> RateFieldsEnabled(int rateOption);
std::array<bool, 3> PreloadFieldsEnabled(int preloadOption);

// A click on rate option `chosen` while `previous` was selected. Refusals
// show their message; the result is the option that ends up selected, and
// `ExptType` is stored only for an accepted choice.
struct RateChoice {
    int selected = 0;
    bool accepted = false;
};
RateChoice ChooseRate(int chosen, int previous);
// Preload choices are never refused: stores `PreloadType`.
void ChoosePreload(int chosen);

// The button the user needs next ("cmdLoad", "cmdBreak") with the motor at
// `position` steps, or empty.
QString NextFocusCommand(int32_t position);

// "Speed 1000 µm/s" and the like, from the stored preload speed mode.
QString PreloadSpeedText();

// The preload speed window's captions for the running program type.
struct PreloadSpeedCaptions {
    std::array<QString, 3> options;  // option 2 has no caption of its own
    QString description;
};
PreloadSpeedCaptions PreloadSpeedWindowCaptions();
// Stores the mode; true when the user speed box is to be enabled.
bool ChoosePreloadSpeedMode(int mode);
// The speed of the chosen preload-speed mode in µm/s.
double PreloadSpeedOfMode();
// The speed of the move to the preload position in µm/s; 0 with no preload.
double PreloadMoveSpeed();
