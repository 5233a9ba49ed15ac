/*
 * Builds the experiment set-up panel from four group boxes, each a grid of rows that hold a label,
 * an edit field, optional step arrows and a unit. Every field is registered by its PanelField in
 * parallel arrays (fields_, checks_, labels_, units_, upDowns_), and the rest of the panel reaches
 * its widgets through these arrays. The rate and preload option clicks hand the choice to the
 * parameter logic, grey out the fields that choice does not use, then refill every field and ask
 * which command button should take the focus. ApplyVocabulary and StuffTextBoxes index the arrays,
 * so they must come after the constructor has built the frames.
 */
#include "ui/SetupPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "hw/Motor.h"
#include "params/NumberText.h"
#include "params/Parameters.h"
#include "params/ProgramVocabulary.h"
#include "ui/LeaveValidation.h"
#include "ui/frmPreloadSpeed.h"

namespace {
// Turns a PanelField into the index of the per-field arrays; each of those arrays is sized
// kPanelFieldCount and indexed this way.
constexpr size_t Index(PanelField field) {
    return static_cast<size_t>(field);
}

// Rows of the groove angle and the groove depth in the experiment grid. BuildExperimentFrame
// places the rows by these numbers and ApplyVocabulary swaps them by the same numbers, so the two
// uses must stay in step.
constexpr int kGrooveAngleRow = 3;
constexpr int kGrooveDepthRow = 4;

// Exchanges two rows of a grid whose widgets each fill one cell.
void SwapGridRows(QGridLayout* grid, int first, int second) {
    // Both widgets of a column are removed before either is added back, so neither lands in a cell
    // the other still holds; an empty cell is skipped. Example: swapping rows 3 and 4 of the
    // experiment grid moves the angle row's arrows in column 2 down to row 4, and row 3's column 2
    // is then left empty because the depth row has no arrows.
    for (int column = 0; column < grid->columnCount(); ++column) {
        QLayoutItem* upper = grid->itemAtPosition(first, column);
        QLayoutItem* lower = grid->itemAtPosition(second, column);
        QWidget* upperWidget = upper ? upper->widget() : nullptr;
        QWidget* lowerWidget = lower ? lower->widget() : nullptr;
        if (upperWidget)
            grid->removeWidget(upperWidget);
        if (lowerWidget)
            grid->removeWidget(lowerWidget);
        if (upperWidget)
            grid->addWidget(upperWidget, second, column);
        if (lowerWidget)
            grid->addWidget(lowerWidget, first, column);
    }
}

// Counts on from txtRate0, so txtRate0, txtRate1 and txtRate2 must stay consecutive in PanelField;
// index 1 gives txtRate1. PreloadField does the same from txtPreload0.
PanelField RateField(int index) {
    return static_cast<PanelField>(Index(PanelField::txtRate0) + index);
}
PanelField PreloadField(int index) {
    return static_cast<PanelField>(Index(PanelField::txtPreload0) + index);
}
}  // namespace

// The base colour comes from the application palette, not from the field's own palette, so turning
// a field off and on again brings back the standard colour and not the button face it was given.
void ShowFieldEnabled(QLineEdit* field, bool enabled) {
    field->setEnabled(enabled);
    QPalette palette = field->palette();
    const QPalette& standard = QApplication::palette();
    palette.setColor(QPalette::Base, standard.color(enabled ? QPalette::Base : QPalette::Button));
    field->setPalette(palette);
}

// The arrows sit flush in one column with no margins or spacing. Auto-repeat makes a held arrow
// keep clicking, and each click emits Stepped with +1 or -1.
UpDown::UpDown(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    up = new QToolButton(this);
    up->setObjectName("up");
    up->setArrowType(Qt::UpArrow);
    down = new QToolButton(this);
    down->setObjectName("down");
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* arrow : {up, down}) {
        arrow->setFixedSize(16, 11);
        arrow->setAutoRepeat(true);
        column->addWidget(arrow);
    }
    connect(up, &QToolButton::clicked, this, [this] { Q_EMIT Stepped(1); });
    connect(down, &QToolButton::clicked, this, [this] { Q_EMIT Stepped(-1); });
}

// The frames are built first and then stacked in this order: fiber, experiment, rate, preload. The
// final stretch keeps them at the top as the panel grows taller.
SetupPanel::SetupPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("SetupPanel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    BuildFiberFrame();
    BuildExperimentFrame();
    BuildRateFrame();
    BuildPreloadFrame();
    for (QGroupBox* frame : {Frame5, Frame3, Frame2, Frame4}) column->addWidget(frame);
    column->addStretch(1);
}

QGroupBox* SetupPanel::Frame(const char* name, const QString& caption) {
    auto* frame = new QGroupBox(caption, this);
    frame->setObjectName(name);
    return frame;
}

// Registers the box and its leave check under the field. The check captures the field, so
// ValidatePanelField applies that field's own rule. Rate and preload fields are made here
// directly, so they get no entry in labels_, units_ or upDowns_.
QLineEdit* SetupPanel::MakeField(PanelField field, const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setFixedWidth(80);
    fields_[Index(field)] = box;
    checks_[Index(field)] = new LeaveValidation(
        box, [field](QString& text) { return ValidatePanelField(field, text); });
    return box;
}

// Lays out one row: the label in column 0, the field in column 1, the arrows in column 2 when
// asked for, and the unit in column 3. The label is the field's buddy, so its shortcut moves the
// focus to the field. The unit label is returned so the caller can name it.
QLabel* SetupPanel::AddRow(QGridLayout* grid, int line, const Row& row) {
    QWidget* frame = grid->parentWidget();
    auto* label = new QLabel(QString::fromUtf8(row.label), frame);
    QLineEdit* box = MakeField(row.field, row.name, frame);
    box->setToolTip(QString::fromUtf8(row.toolTip));
    label->setBuddy(box);
    grid->addWidget(label, line, 0);
    grid->addWidget(box, line, 1);
    if (row.upDown) {
        // The arrows' name replaces the first three characters of the field name: "txtLoadGap"
        // gives "udLoadGap".
        const QString name = "ud" + QString::fromUtf8(row.name).mid(3);
        auto* arrows = new UpDown(name, frame);
        upDowns_[Index(row.field)] = arrows;
        // Each step goes through StepField, with the field captured when the row is built.
        connect(arrows, &UpDown::Stepped, this,
                [this, field = row.field](int delta) { StepField(field, delta); });
        grid->addWidget(arrows, line, 2);
    }
    auto* unit = new QLabel(QString::fromUtf8(row.unit), frame);
    grid->addWidget(unit, line, 3);
    labels_[Index(row.field)] = label;
    units_[Index(row.field)] = unit;
    return unit;
}

void SetupPanel::BuildFiberFrame() {
    Frame5 = Frame("Frame5", "Fiber Parameters");
    auto* grid = new QGridLayout(Frame5);
    using F = PanelField;
    AddRow(grid, 0,
           {F::txtDf, "txtDf", "Fiber diameter", "µm",
            "Fiber diameter - the diameter of the glass (FiberDiameter)", false});
    lblCoatingUnit = AddRow(grid, 1,
                            {F::txtDc, "txtDc", "Coating diameter", "µm",
                             "Coating outer diameter (CoatingDiameter)", false});
    lblCoatingUnit->setObjectName("lblCoatingUnit");
    // AddRow returns only the unit label, so the label is taken back from column 0 of the row just
    // added.
    lblCoating = qobject_cast<QLabel*>(grid->itemAtPosition(1, 0)->widget());
    lblCoating->setObjectName("lblCoating");
    AddRow(grid, 2,
           {F::txtEo, "txtEo", "Elastic modulus", "GPa", "Young's modulus at zero strain (Modulus)",
            false});
    AddRow(
        grid, 3,
        {F::txtEa, "txtEa", "Modulus a", "",
         "First order correction for strain dependence of the elastic modulus (ModulusA)", false});
}

void SetupPanel::BuildExperimentFrame() {
    Frame3 = Frame("Frame3", "Experiment Parameters");
    auto* grid = new QGridLayout(Frame3);
    using F = PanelField;
    AddRow(grid, 0,
           {F::txtSpecimenCount, "txtSpecimenCount", "Specimen #", "",
            "Number for the next specimen (SpecimenCount)", true});
    AddRow(grid, 1,
           {F::txtTestingCount, "txtTestingCount", "Testing count", "",
            "Number of specimens to be broken in each experiment (TestingCount)", true});
    lblLoadGapUnit = AddRow(grid, 2,
                            {F::txtLoadGap, "txtLoadGap", "Loading gap", "mm",
                             "Faceplate gap for loading fibers (LoadGap)", true});
    lblLoadGapUnit->setObjectName("lblLoadGapUnit");
    lblLoadGap = qobject_cast<QLabel*>(grid->itemAtPosition(2, 0)->widget());
    lblLoadGap->setObjectName("lblLoadGap");
    AddRow(grid, kGrooveAngleRow,
           {F::txtGrooveAngle, "txtGrooveAngle", "Groove angle", "°",
            "Groove included angle: U-180°, V-90° (GrooveAngle)", true});
    AddRow(grid, kGrooveDepthRow,
           {F::txtZo, "txtZo", "Groove depth", "µm",
            "Total groove depth or zero offset (GrooveDepth)", false});
}

void SetupPanel::BuildRateFrame() {
    Frame2 = Frame("Frame2", "Loading Rate");
    auto* grid = new QGridLayout(Frame2);
    // Row 0 holds the caption, and option k goes in row k+1.
    grid->addWidget(new QLabel("Constant:", Frame2), 0, 0, 1, 3);
    const char* captions[] = {"Speed", "Stress rate", "Strain rate",
                              "Static - must specify preloading"};
    const char* units[] = {"µm/s", "MPa/s", "%/min"};
    auto* group = new QButtonGroup(Frame2);
    for (int k = 0; k < 4; ++k) {
        auto* option = new QRadioButton(captions[k], Frame2);
        option->setObjectName("optRate" + QString::number(k));
        group->addButton(option, k);
        optRate_[k] = option;
        connect(option, &QRadioButton::clicked, this, [this, k] { optRate_Click(k); });
        // The static option has no rate field of its own, so it spans the whole row and the loop
        // skips its field and unit; units has entries only for options 0 to 2.
        if (k == 3) {
            grid->addWidget(option, k + 1, 0, 1, 3);
            continue;
        }
        grid->addWidget(option, k + 1, 0);
        grid->addWidget(MakeField(RateField(k), "txtRate" + QString::number(k), Frame2), k + 1, 1);
        auto* unit = new QLabel(QString::fromUtf8(units[k]), Frame2);
        grid->addWidget(unit, k + 1, 2);
        // Kept so ApplyVocabulary can rename the speed unit.
        if (k == 0)
            speedUnit_ = unit;
    }
}

void SetupPanel::BuildPreloadFrame() {
    Frame4 = Frame("Frame4", "Preload");
    Frame4->setToolTip("The fiber can be preloaded rapidly to save on experiment time");
    auto* grid = new QGridLayout(Frame4);
    const char* captions[] = {"None", "Gap", "Stress", "Strain"};
    const char* units[] = {"µm", "MPa", "%"};
    auto* group = new QButtonGroup(Frame4);
    for (int k = 0; k < 4; ++k) {
        auto* option = new QRadioButton(captions[k], Frame4);
        option->setObjectName("optPreload" + QString::number(k));
        group->addButton(option, k);
        optPreload_[k] = option;
        connect(option, &QRadioButton::clicked, this, [this, k] { optPreload_Click(k); });
        grid->addWidget(option, k, 0);
        // "None" needs no value. The option in row k edits txtPreload(k-1), so the three preload
        // fields and the lblPreloadUnit entries are indexed 0 to 2.
        if (k == 0)
            continue;
        const QString index = QString::number(k - 1);
        grid->addWidget(MakeField(PreloadField(k - 1), "txtPreload" + index, Frame4), k, 1);
        lblPreloadUnit[k - 1] = new QLabel(QString::fromUtf8(units[k - 1]), Frame4);
        lblPreloadUnit[k - 1]->setObjectName("lblPreloadUnit" + index);
        grid->addWidget(lblPreloadUnit[k - 1], k, 2);
    }
    lblPreloadSpeed = new QLabel(Frame4);
    lblPreloadSpeed->setObjectName("lblPreloadSpeed");
    cmdPreloadSpeed = new QPushButton("Preload speed", Frame4);
    cmdPreloadSpeed->setObjectName("cmdPreloadSpeed");
    cmdPreloadSpeed->setToolTip("Change the preload speed");
    connect(cmdPreloadSpeed, &QPushButton::clicked, this, &SetupPanel::cmdPreloadSpeed_Click);
    // The speed text and its button take rows 4 and 5, below the four options.
    grid->addWidget(lblPreloadSpeed, 4, 0, 1, 2);
    grid->addWidget(cmdPreloadSpeed, 5, 0, 1, 3);
}

void SetupPanel::ApplyVocabulary(const ProgramVocabulary& words) {
    // Replaces the label, unit and tool tip of each field listed in words.fields.
    for (const FieldWords& w : words.fields) {
        labels_[Index(w.field)]->setText(w.label);
        units_[Index(w.field)]->setText(w.unit);
        Field(w.field)->setToolTip(w.toolTip);
    }
    // A part the field lacks is null and skipped: most fields have no arrows, and rate and preload
    // fields have no label or unit entry.
    for (PanelField field : words.hiddenFields) {
        for (QWidget* part : std::initializer_list<QWidget*>{labels_[Index(field)], Field(field),
                                                             units_[Index(field)], UpDownOf(field)})
            if (part)
                part->setVisible(false);
    }
    if (words.preloadGapCaption)
        optPreload_[1]->setText(*words.preloadGapCaption);
    if (words.preloadGapUnit)
        lblPreloadUnit[0]->setText(*words.preloadGapUnit);
    if (words.speedCaption)
        optRate_[0]->setText(*words.speedCaption);
    if (words.speedUnit)
        speedUnit_->setText(*words.speedUnit);
    Frame5->setVisible(words.showFiberFrame);
    Frame4->setVisible(words.showPreloadFrame);
    // Swaps the rows on screen and makes Tab go from depth to angle to match. Each call with
    // depthRowFirst swaps again, so a second such call puts the rows back.
    if (words.depthRowFirst) {
        SwapGridRows(static_cast<QGridLayout*>(Frame3->layout()), kGrooveAngleRow, kGrooveDepthRow);
        setTabOrder(Field(PanelField::txtZo), Field(PanelField::txtGrooveAngle));
    }
}

UpDown* SetupPanel::UpDownOf(PanelField field) const {
    return upDowns_[Index(field)];
}

void SetupPanel::StuffTextBoxes() {
    // The free function of the same name supplies the texts; a field with no text keeps what it
    // already shows.
    const PanelTexts texts = ::StuffTextBoxes();
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (texts.fields[i])
            fields_[i]->setText(*texts.fields[i]);
    }
    // Showing the stored choice is not a new choice: nothing is asked or stored.
    if (texts.rateOption && *texts.rateOption >= 0 && *texts.rateOption < 4) {
        // setChecked emits toggled, not clicked, so optRate_Click does not run. An index outside 0
        // to 3 leaves the options as they were.
        optRate_[*texts.rateOption]->setChecked(true);
        ShowRateChoice(*texts.rateOption);
    }
    if (texts.preloadOption && *texts.preloadOption >= 0 && *texts.preloadOption < 4) {
        optPreload_[*texts.preloadOption]->setChecked(true);
        ShowPreloadChoice(*texts.preloadOption);
    }
    // Emitted on every refill, even when the tool tip has not changed.
    Q_EMIT PositionToolTipChanged(texts.positionToolTip);
}

void SetupPanel::SetNextFocus() {
    StuffTextBoxes();
    // An empty command means no button should take the focus, and no signal is emitted.
    const QString command = NextFocusCommand(Motor.MotorPosition);
    if (!command.isEmpty())
        Q_EMIT NextCommandWanted(command);
}

void SetupPanel::ShowRateChoice(int index) {
    // Greys out the rate fields that the chosen option does not use.
    const std::array<bool, 3> enabled = RateFieldsEnabled(index);
    for (int k = 0; k < 3; ++k) ShowFieldEnabled(Field(RateField(k)), enabled[k]);
}

void SetupPanel::ShowPreloadChoice(int index) {
    const std::array<bool, 3> enabled = PreloadFieldsEnabled(index);
    for (int k = 0; k < 3; ++k) ShowFieldEnabled(Field(PreloadField(k)), enabled[k]);
}

void SetupPanel::optRate_Click(int index) {
    // Given the experiment type, ChooseRate may keep a different option from the one clicked.
    // Checking choice.selected moves the mark back to that option, and the fields follow the
    // option that is kept.
    const RateChoice choice = ChooseRate(index, Param.ExptType);
    optRate_[choice.selected]->setChecked(true);
    ShowRateChoice(choice.selected);
    SetNextFocus();
}

void SetupPanel::optPreload_Click(int index) {
    // Unlike the rate, the clicked preload option is always shown as the one chosen.
    ChoosePreload(index);
    ShowPreloadChoice(index);
    SetNextFocus();
}

void SetupPanel::StepField(PanelField field, int delta) {
    QLineEdit* box = Field(field);
    double value = 0;
    // The result of IsNumeric is not checked: value starts at 0 and the step is added to whatever
    // it holds afterwards. Example: "12" with the up arrow becomes NumberText(13).
    IsNumeric(box->text(), &value);
    box->setText(NumberText(value + delta));
    // The new value is checked and stored when the user leaves the field.
    box->setFocus(Qt::OtherFocusReason);
}

void SetupPanel::cmdPreloadSpeed_Click() {
    // exec blocks until the speed window closes; the label is then refreshed with whatever that
    // window stored.
    frmPreloadSpeed window(this);
    window.exec();
    ShowPreloadSpeed();
}

void SetupPanel::ShowPreloadSpeed() {
    lblPreloadSpeed->setText(PreloadSpeedText());
}

void SetupPanel::changeEvent(QEvent* event) {
    // Refreshes the speed text each time the panel's window becomes active, so a change made while
    // another window was active is shown.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ShowPreloadSpeed();
    QWidget::changeEvent(event);
}
