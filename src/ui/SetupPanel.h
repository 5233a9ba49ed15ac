#pragma once
// The experiment set-up panel on the left of the main window: the fiber,
// the faceplate geometry, the loading rate and the preload. Each field edits
// one stored parameter and is checked when the user leaves it; the rules
// live in params/SetupPanelLogic.

#include <QWidget>
#include <array>

#include "params/SetupPanelLogic.h"

struct ProgramVocabulary;

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class LeaveValidation;

// Two arrow buttons beside a number field that step its value by one.
class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(const QString& name, QWidget* parent);
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
Q_SIGNALS:
    void Stepped(int delta);
};

class SetupPanel : public QWidget {
    Q_OBJECT
public:
    explicit SetupPanel(QWidget* parent = nullptr);

    // Fills every field and option from the parameter table.
    void StuffTextBoxes();
    // Fills the fields, then asks for the command the user needs next.
    void SetNextFocus();
    // "Speed …" beside the preload speed button.
    void ShowPreloadSpeed();
    // The program type's own words for the fields, and the frames it hides.
    void ApplyVocabulary(const ProgramVocabulary& words);

    void optRate_Click(int index);
    void optPreload_Click(int index);
    void cmdPreloadSpeed_Click();

    QLineEdit* Field(PanelField field) const { return fields_[static_cast<size_t>(field)]; }
    LeaveValidation* Validation(PanelField field) const {
        return checks_[static_cast<size_t>(field)];
    }
    QRadioButton* RateOption(int index) const { return optRate_[index]; }
    QRadioButton* PreloadOption(int index) const { return optPreload_[index]; }
    UpDown* UpDownOf(PanelField field) const;

    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QLabel* lblCoating = nullptr;
    QLabel* lblCoatingUnit = nullptr;
    QLabel* lblLoadGap = nullptr;
    QLabel* lblLoadGapUnit = nullptr;
    std::array<QLabel*, 3> lblPreloadUnit{};
    QLabel* lblPreloadSpeed = nullptr;
    QPushButton* cmdPreloadSpeed = nullptr;

Q_SIGNALS:
    // The command button ("cmdLoad", "cmdBreak") that should take the focus,
    // if it is enabled; the main window owns the buttons.
    void NextCommandWanted(const QString& name);
    // The position frame's tool tip, refreshed with the fields.
    void PositionToolTipChanged(const QString& toolTip);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        PanelField field;
        const char* name;
        const char* label;
        const char* unit;
        const char* toolTip;
        bool upDown;
    };
    QGroupBox* Frame(const char* name, const QString& caption);
    QLabel* AddRow(QGridLayout* grid, int line, const Row& row);
    QLineEdit* MakeField(PanelField field, const QString& name, QWidget* parent);
    void BuildFiberFrame();
    void BuildExperimentFrame();
    void BuildRateFrame();
    void BuildPreloadFrame();
    void ShowRateChoice(int index);
    void ShowPreloadChoice(int index);
    void StepField(PanelField field, int delta);

    std::array<QLineEdit*, kPanelFieldCount> fields_{};
    std::array<LeaveValidation*, kPanelFieldCount> checks_{};
    std::array<UpDown*, kPanelFieldCount> upDowns_{};
    std::array<QLabel*, kPanelFieldCount> labels_{};
    std::array<QLabel*, kPanelFieldCount> units_{};
    QLabel* speedUnit_ = nullptr;
    std::array<QRadioButton*, 4> optRate_{};
    std::array<QRadioButton*, 4> optPreload_{};
};

// Shows a field enabled (window background) or disabled (button face).
void ShowFieldEnabled(QLineEdit* field, bool enabled);
