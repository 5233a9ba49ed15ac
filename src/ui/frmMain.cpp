/*
 * The main window: it builds a menu bar, a row naming the data file, the setup panel, the results
 * grid and a column of command buttons taken from a table, then wires each command to its handler.
 * Nearly every button and menu item starts disabled, and the helper that connects a handler also
 * enables it, so a command is usable only once it is wired; Load then shows or hides commands by
 * program type and device. Buttons and menu items are kept in maps keyed by object name. Load must
 * run after construction: it registers this window and the moving window with the motion, servo
 * and plot modules, and the destructor clears those registrations. Automatic mode records each
 * control's enabled state when it starts and restores it when it ends, and window activation
 * starts the status timer and may offer a calibration.
 */
#include "ui/frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <tuple>

#include "auto/AutoModeState.h"
#include "auto/AutoSequence.h"
#include "startup/ProgramEnd.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "startup/Startup.h"
#include "startup/VersionCheck.h"
#include "data/Export.h"
#include "data/GridCommands.h"
#include "data/OpenDataFile.h"
#include "hw/Drive.h"
#include "hw/Motor.h"
#include "loadcell/CalibrationCommands.h"
#include "motion/Motion.h"
#include "motion/MoveCommands.h"
#include "motion/ZeroPosition.h"
#include "params/Parameters.h"
#include "params/ProgramVocabulary.h"
#include "tension/Servo.h"
#include "tension/TensionAnalysis.h"
#include "tension/StripRun.h"
#include "tension/TensionRun.h"
#include "ui/HelpKey.h"
#include "ui/LoaderStatusLabel.h"
#include "ui/SetupPanel.h"
#include "ui/frmAbout.h"
#include "ui/frmAuto.h"
#include "ui/frmCalculator.h"
#include "ui/frmCopyColumns.h"
#include "ui/frmExport.h"
#include "ui/frmHardware.h"
#include "ui/frmHelp.h"
#include "ui/frmLoadCalibrateMain.h"
#include "ui/frmMoving.h"
#include "ui/frmOptions.h"
#include "ui/grdResults.h"
#include "ui/zero.h"

namespace {

// The debug-mode test moves go this far out and back.
constexpr int32_t kTestMoveSteps = 1000;

// One entry of the button column: name is the object name and the key other code uses to find the
// button. Caption and tool tip are defaults, which Load replaces for every command the program
// type's vocabulary lists.
struct CommandButton {
    const char* name;
    const char* caption;
    const char* toolTip;
};

// The buttons stack in this order in the right-hand column, below the position box.
const CommandButton kButtons[] = {
    {"cmdDataFile", "&Open data file",
     "Open a new or existing file for saving experimental results"},
    {"cmdSaveAs", "&Save data file", "Save current and future data to this file"},
    {"cmdExport", "E&xport data", "Export data to file or clipboard"},
    {"cmdLoad", "&Load fibers", "Open faceplates to fiber load position"},
    {"cmdBreak", "&Break fibers", "Close faceplates and break fiber"},
    {"cmdZero", "set &Zero position", "Locate zero position for faceplate gap"},
    {"cmdGoto", "&Go to", "Goto faceplate gap"},
    {"cmdAutoMode", "&Automatic mode", "Setup automatic operation mode"},
    {"cmdCalibrate", "Calibra&tion", "Calibrate load cell"},
    {"cmdReview", "Review last", "Review load/stress/strain/time profiles for last break"},
    {"cmdOptions", "O&ptions", "Miscellaneous options"},
    {"cmdHardware", "&Hardware setup", "Hardware test and configuration"},
    {"cmdCalculator", "&Calculator", "Stress / strain / gap calculator"},
    {"cmdTest", "Test", ""},
    {"cmdExit", "&Exit program", "End the program"},
};

}  // namespace

// The order matters: the connect steps look up buttons and menu items by name, so BuildMenus and
// BuildButtons come first. BuildGrid comes before ConnectDataCommands because that function copies
// the grid pointer into its handlers.
frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMain");
    BuildMenus();

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel("Current data file:", central));
    lblDataFile = new QLabel(central);
    lblDataFile->setObjectName("lblDataFile");
    // An ignored horizontal size policy keeps a long path from widening the window;
    // DisplayDataFileName elides the text to fit instead.
    lblDataFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The filter turns a mouse release on the label into lblDataFile_Click, which shows the full
    // path.
    lblDataFile->installEventFilter(this);
    fileRow->addWidget(lblDataFile, 1);
    cmdAnalysis = new QPushButton("Analysis...", central);
    cmdAnalysis->setObjectName("cmdAnalysis");
    cmdAnalysis->setToolTip("Weibull and fatigue analysis of the data file's rows");
    connect(cmdAnalysis, &QPushButton::clicked, this, &frmMain::cmdAnalysis_Click);
    fileRow->addWidget(cmdAnalysis);
    outer->addLayout(fileRow);

    auto* body = new QHBoxLayout;
    setupPanel = new SetupPanel(central);
    body->addWidget(setupPanel);
    gridArea = new QVBoxLayout;
    body->addLayout(gridArea, 1);
    auto* column = new QVBoxLayout;
    BuildButtons(column);
    body->addLayout(column);
    outer->addLayout(body, 1);
    setCentralWidget(central);
    BuildGrid();
    ConnectDataCommands();
    ConnectSetupPanel();
    ConnectOptionCommands();
    ConnectHelpCommands();

    statusBar()->setObjectName("StatusBar1");
    loaderStatus = new LoaderStatusLabel(this);
    statusBar()->addPermanentWidget(loaderStatus);
    tmrMain = new QTimer(this);
    tmrMain->setObjectName("tmrMain");
    // A 500 ms status refresh. It is started only when the window becomes active (changeEvent),
    // not here.
    tmrMain->setInterval(500);
    connect(tmrMain, &QTimer::timeout, this, &frmMain::RefreshStatusBar);
    tmrSounds = new QTimer(this);
    tmrSounds->setObjectName("tmrSounds");
    // The interval is supplied by Start; each tick plays the break sound again until Stop.
    connect(tmrSounds, &QTimer::timeout, this, [] { PlayBreakSound(); });
    moving = new frmMoving(this);
    // The reported position is ignored; ShowPosition reads Motor.MotorPosition itself.
    moving->onPosition = [this](int32_t) { ShowPosition(); };
    ConnectMoveCommands();
    resize(1000, 640);
}

// Registers the action under its name for MenuItem lookups and returns it, so callers can chain
// calls such as setCheckable or setEnabled.
QAction* frmMain::AddItem(QMenu* menu, const QString& name, const QString& caption) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    menuItems_.insert(name, item);
    // Commands arrive with the modules behind them; until then they are off.
    item->setEnabled(false);
    return item;
}

void frmMain::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("mnuFile");
    AddItem(file, "mnuFileOpen", "&Open data file");
    AddItem(file, "mnuFileSaveas", "&Save data file as");
    file->addSeparator();
    // Exit is enabled at once because its handler is connected at the end of this function.
    AddItem(file, "mnuFileExit", "E&xit program")->setEnabled(true);

    QMenu* sheet = menuBar()->addMenu("&Data sheet");
    sheet->setObjectName("mnuGrid");
    mnuGrid_ = sheet;
    AddItem(sheet, "mnuGridCopy", "&Copy selection to clipboard");
    AddItem(sheet, "mnuGridCopySpecial", "Copy S&pecial");
    sheet->addSeparator();
    AddItem(sheet, "mnuGridComment", "&Edit comment");
    AddItem(sheet, "mnuGridSort", "&Sort column");
    sheet->addSeparator();
    AddItem(sheet, "mnuGridHide", "&Hide column");
    AddItem(sheet, "mnuGridUnhide", "&Unhide all columns");
    AddItem(sheet, "mnuGridFit", "&Fit column widths");
    AddItem(sheet, "mnuGridFitAll", "Fit all column &widths");
    sheet->addSeparator();
    AddItem(sheet, "mnuGridDel", "&Delete row");
    sheet->addSeparator();
    AddItem(sheet, "mnuGridAnalysis", "&Analysis...");

    QMenu* data = menuBar()->addMenu("Export &data");
    data->setObjectName("mnuData");
    AddItem(data, "mnuDataCopyAll", "&Copy all data to clipboard");
    AddItem(data, "mnuDataCopyVisible", "Copy &visible columns to clipboard");
    AddItem(data, "mnuDataCopySelected", "Copy &selected cells to clipboard");
    data->addSeparator();
    AddItem(data, "mnuDataFileAll", "&Export all data to file");
    AddItem(data, "mnuDataFileVisible", "E&xport visible columns to file");
    AddItem(data, "mnuDataFileSelected", "Ex&port selected cells");
    data->addSeparator();
    // The check mark mirrors GridCmd.IncludeHeaders; ConnectDataCommands and Load set it from that
    // flag.
    AddItem(data, "mnuDataHeaders", "include column &Headers")->setCheckable(true);
    data->addSeparator();
    AddItem(data, "mnuCopySpecial", "Copy Special");

    QMenu* options = menuBar()->addMenu("&Miscellaneous");
    options->setObjectName("mnuOptions");
    AddItem(options, "mnuOptionsHardware", "&Hardware setup");
    AddItem(options, "mnuOptionsCalculator", "&Calculator");
    AddItem(options, "mnuOptionsOptions", "&Options");
    // Noisy is wired right here, so it is enabled here rather than by a later connect step.
    QAction* noisy = AddItem(options, "mnuOptionsNoisy", "&Noisy - click when motor steps");
    noisy->setCheckable(true);
    noisy->setEnabled(true);
    connect(noisy, &QAction::triggered, this, &frmMain::mnuOptionsNoisy_Click);

    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("mnuHelp");
    AddItem(help, "mnuHelpContents", "&Help");
    AddItem(help, "mnuCheckNewVersion", "&Check for newer version");
    help->addSeparator();
    AddItem(help, "mnuHelpAbout", "&About");

    connect(menuItems_.value("mnuFileExit"), &QAction::triggered, this, &frmMain::cmdExit_Click);
    QAction* hardware = menuItems_.value("mnuOptionsHardware");
    hardware->setEnabled(true);
    connect(hardware, &QAction::triggered, this, &frmMain::cmdHardware_Click);
}

// A position box goes at the top, then one disabled button per table entry, each filtered so that
// a plain letter key can fire a move command (see eventFilter and CommandKey).
void frmMain::BuildButtons(QVBoxLayout* column) {
    frmPosition = new QGroupBox("Position", this);
    frmPosition->setObjectName("frmPosition");
    auto* positionLayout = new QVBoxLayout(frmPosition);
    lblPosition = new QLabel("0", frmPosition);
    lblPosition->setObjectName("lblPosition");
    lblPosition->setAlignment(Qt::AlignCenter);
    positionLayout->addWidget(lblPosition);
    column->addWidget(frmPosition);

    for (const CommandButton& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(b.name);
        button->setToolTip(QString::fromUtf8(b.toolTip));
        button->setEnabled(false);
        button->installEventFilter(this);
        buttons_.insert(b.name, button);
        column->addWidget(button);
    }
    // The servo's read-out of the tension tester, for the maker's testing.
    txtServoInfo = new QPlainTextEdit(this);
    txtServoInfo->setObjectName("txtServoInfo");
    txtServoInfo->setReadOnly(true);
    txtServoInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtServoInfo->setVisible(false);
    column->addWidget(txtServoInfo);
    column->addStretch(1);
    // Only Exit and Hardware are enabled here. Calibrate, Test and Review are connected but stay
    // disabled until Load decides by program type and debug mode.
    Button("cmdExit")->setEnabled(true);
    connect(Button("cmdExit"), &QPushButton::clicked, this, &frmMain::cmdExit_Click);
    Button("cmdHardware")->setEnabled(true);
    connect(Button("cmdHardware"), &QPushButton::clicked, this, &frmMain::cmdHardware_Click);
    connect(Button("cmdCalibrate"), &QPushButton::clicked, this, &frmMain::cmdCalibrate_Click);
    connect(Button("cmdTest"), &QPushButton::clicked, this, &frmMain::cmdTest_Click);
    connect(Button("cmdReview"), &QPushButton::clicked, this, &frmMain::cmdReview_Click);
}

void frmMain::BuildGrid() {
    grid = new grdResults(centralWidget());
    gridArea->addWidget(grid);
    connect(grid, &grdResults::PopupRequested, this, &frmMain::ShowGridMenu);
}

void frmMain::ConnectDataCommands() {
    // Enabling and connecting in one step keeps a command from being clickable without a handler.
    auto onClick = [this](const char* name, auto handler) {
        QPushButton* button = Button(name);
        button->setEnabled(true);
        connect(button, &QPushButton::clicked, this, handler);
    };
    onClick("cmdDataFile", [this] { cmdDataFile_Click(); });
    onClick("cmdSaveAs", [this] { cmdSaveAs_Click(); });
    onClick("cmdExport", [this] { cmdExport_Click(); });

    auto onItem = [this](const char* name, auto handler) {
        QAction* item = MenuItem(name);
        item->setEnabled(true);
        connect(item, &QAction::triggered, this, handler);
    };
    onItem("mnuFileOpen", [this] { cmdDataFile_Click(); });
    onItem("mnuFileSaveas", [this] { cmdSaveAs_Click(); });

    // The handlers capture the grid pointer by value and call the grid directly, without going
    // through this window.
    grdResults* g = grid;
    onItem("mnuGridCopy", [g] { g->mnuGridCopy_Click(); });
    onItem("mnuGridCopySpecial", [this] { mnuCopySpecial_Click(); });
    onItem("mnuGridComment", [g] { g->mnuGridComment_Click(); });
    onItem("mnuGridSort", [g] { g->mnuGridSort_Click(); });
    onItem("mnuGridHide", [g] { g->mnuGridHide_Click(); });
    onItem("mnuGridUnhide", [g] { g->mnuGridUnhide_Click(); });
    onItem("mnuGridFit", [g] { g->mnuGridFit_Click(); });
    onItem("mnuGridFitAll", [g] { g->mnuGridFitAll_Click(); });
    onItem("mnuGridDel", [g] { g->mnuGridDel_Click(); });
    onItem("mnuGridAnalysis", [this] { cmdAnalysis_Click(); });

    struct ExportItem {
        const char* name;
        ExportSource source;
        bool toFile;
    };
    const ExportItem exports[] = {
        {"mnuDataCopyAll", ExportSource::WholeDatasheet, false},
        {"mnuDataCopyVisible", ExportSource::VisibleColumns, false},
        {"mnuDataCopySelected", ExportSource::SelectedCells, false},
        {"mnuDataFileAll", ExportSource::WholeDatasheet, true},
        {"mnuDataFileVisible", ExportSource::VisibleColumns, true},
        {"mnuDataFileSelected", ExportSource::SelectedCells, true},
    };
    // Each handler captures its own copy of the entry, so the six actions keep their own source
    // and destination.
    for (const ExportItem& e : exports)
        onItem(e.name, [g, e] {
            // Any edit under way is ended before the selection is read, as every other grid
            // command here does.
            g->EndEdit();
            ExportDataCommand(e.source, e.toFile, g->Selection());
        });
    // Header inclusion is a checkable flag rather than a command, so it is bound to toggled and
    // writes the global setting directly.
    QAction* headers = MenuItem("mnuDataHeaders");
    headers->setEnabled(true);
    headers->setChecked(GridCmd.IncludeHeaders);
    connect(headers, &QAction::toggled, this, [](bool on) { GridCmd.IncludeHeaders = on; });
    onItem("mnuCopySpecial", [this] { mnuCopySpecial_Click(); });
    // Deleting acts on the row of a right click; until then there is none.
    MenuItem("mnuGridDel")->setEnabled(false);
}

void frmMain::ConnectOptionCommands() {
    // Each entry pairs a button with a menu item that share one member-function handler.
    for (const auto& [button, item, handler] :
         {std::tuple{"cmdOptions", "mnuOptionsOptions", &frmMain::cmdOptions_Click},
          std::tuple{"cmdCalculator", "mnuOptionsCalculator", &frmMain::cmdCalculator_Click}}) {
        Button(button)->setEnabled(true);
        connect(Button(button), &QPushButton::clicked, this, handler);
        MenuItem(item)->setEnabled(true);
        connect(MenuItem(item), &QAction::triggered, this, handler);
    }
}

// The dialog lives in its own scope, so it is destroyed before the panel is refreshed from the
// parameters. If the options leave no data file name, the person is told and the open-file command
// runs at once.
void frmMain::cmdOptions_Click() {
    {
        frmOptions window(this);
        // Keeps the Noisy menu check in step while the options window is still open.
        connect(&window, &frmOptions::NoisyChanged, this, &frmMain::SetNoisyCheck);
        window.exec();
    }
    // A configuration file or a reset may have changed what the panel shows.
    SetNoisyCheck(Param.Noisy);
    setupPanel->StuffTextBoxes();
    if (Param.DataFileName.isEmpty()) {
        ShowDataFileRequest();
        cmdDataFile_Click();
    }
}

void frmMain::cmdCalculator_Click() {
    {
        frmCalculator window(this);
        window.exec();
    }
    setupPanel->SetNextFocus();
}

// Three cases. On a load-cell type that is not a single-fiber pull, the dialog only sets up and
// the running flag is cleared afterwards. A press while the run is on stops it. Otherwise the flag
// is raised before the dialog opens, and the sequence runs only if the flag is still set when the
// dialog closes.
void frmMain::cmdAutoMode_Click() {
    if (Prog.LoadCellType && !IsSingleFiberPullKind(Prog.kind)) {
        // Set-up only: the proof tester runs no script.
        {
            frmAuto window(this);
            window.exec();
        }
        AutoMode.AutoModeRunning = false;
        RunEnded();
        return;
    }
    // Pressed again while the run is on (or stopped on a problem): back to
    // normal. A running sequence notices at its next step.
    if (AutoMode.AutoModeRunning) {
        StopAutoMode(*this);
        setupPanel->SetNextFocus();
        return;
    }
    AutoMode.AutoModeRunning = true;
    {
        frmAuto window(this);
        window.exec();
    }
    // The flag was cleared while the dialog was open, so no run starts; only the display is
    // brought up to date.
    if (!AutoMode.AutoModeRunning) {
        RunEnded();
        return;
    }
    RunAutoSequence(*this);
    ShowPosition();
}

void frmMain::RefreshSetupPanel() {
    setupPanel->StuffTextBoxes();
}

void frmMain::UpdateStatusBar() {
    RefreshStatusBar();
}

// Remembers the enabled state of the menu bar, setup panel, grid and every command button, then
// disables them all. LeaveRunningState restores exactly these states, so a control that was off
// before the run stays off after it.
void frmMain::EnterRunningState() {
    enabledBeforeAutoMode_.clear();
    QList<QWidget*> controls{menuBar(), setupPanel, grid};
    for (QPushButton* button : std::as_const(buttons_)) controls << button;
    for (QWidget* control : controls) {
        enabledBeforeAutoMode_.append({control, control->isEnabled()});
        control->setEnabled(false);
    }
    QPushButton* stop = Button("cmdAutoMode");
    // The caption is kept because Load may have replaced the table's default with the program
    // type's wording.
    autoModeCaption_ = stop->text();
    stop->setText("Stop auto mode");
    stop->setEnabled(true);
    // The stop button is all there is to click here now, and it must work
    // during the run's moves as well.
    moving->SetMainWindowUsable(true);
    inRunningState_ = true;
}

// The running flag is cleared first, so a stop request that arrives during the restore is refused
// by StopAutoModeForSignal.
void frmMain::LeaveRunningState() {
    inRunningState_ = false;
    // The controls come back: a move still under way keeps them waiting.
    moving->SetMainWindowUsable(false);
    // Entries whose control is null are skipped.
    for (const auto& [control, enabled] : std::as_const(enabledBeforeAutoMode_))
        if (control)
            control->setEnabled(enabled);
    enabledBeforeAutoMode_.clear();
    QPushButton* button = Button("cmdAutoMode");
    // An empty saved caption means no running state was entered, and the button keeps its current
    // text.
    if (!autoModeCaption_.isEmpty())
        button->setText(autoModeCaption_);
    button->setEnabled(true);
}

// Returns false when no automatic run is on, or on the proof-tester types, where automatic mode
// only sets up. Otherwise it takes the same path as pressing the auto-mode button and reports
// true.
bool frmMain::StopAutoModeForSignal() {
    if (!inRunningState_ || (Prog.LoadCellType && !IsSingleFiberPullKind(Prog.kind)))
        return false;
    cmdAutoMode_Click();
    return true;
}

void frmMain::RunEnded() {
    RefreshStatusBar();
    ShowPosition();
    setupPanel->SetNextFocus();
}

void frmMain::ConnectHelpCommands() {
    // Installed on the application, so the help key is seen in every window, not just this one.
    qApp->installEventFilter(new HelpKey(this));
    auto onItem = [this](const char* name, auto handler) {
        QAction* item = MenuItem(name);
        item->setEnabled(true);
        connect(item, &QAction::triggered, this, handler);
    };
    onItem("mnuHelpContents", [this] { OpenHelp(this, QString()); });
    onItem("mnuCheckNewVersion", [] { CheckNewVersion(); });
    onItem("mnuHelpAbout", [this] {
        frmAbout window(this);
        window.exec();
    });
}

// The label is refreshed afterwards because the open command may have changed Param.DataFileName.
void frmMain::cmdDataFile_Click() {
    grid->EndEdit();
    OpenDataFileCommand();
    DisplayDataFileName();
}

void frmMain::cmdSaveAs_Click() {
    grid->EndEdit();
    SaveDatasheetAs(false);
}

void frmMain::cmdExport_Click() {
    grid->EndEdit();
    frmExport window(grid->Selection(), this);
    window.exec();
}

// The modeless window is created on first use; later clicks bring the same window to the front.
void frmMain::cmdAnalysis_Click() {
    grid->EndEdit();
    if (!analysis) {
        analysis = new frmAnalysis(grid->model(), this);
        analysis->setAttribute(Qt::WA_DeleteOnClose);
    }
    analysis->show();
    analysis->raise();
    analysis->activateWindow();
}

void frmMain::mnuCopySpecial_Click() {
    grid->EndEdit();
    frmCopySpecial window(grid->Selection(), this);
    window.exec();
}

// The popup's captions depend on the cell that was right-clicked (GridCmd.PopupRow and PopupCol),
// so they are set again for every popup.
void frmMain::ShowGridMenu(const QPoint& globalPos) {
    const GridMenuCaptions captions = PopupMenuCaptions(GridCmd.PopupRow, GridCmd.PopupCol);
    MenuItem("mnuGridComment")->setText(captions.comment);
    MenuItem("mnuGridSort")->setText(captions.sort);
    MenuItem("mnuGridHide")->setText(captions.hide);
    MenuItem("mnuGridFit")->setText(captions.fit);
    MenuItem("mnuGridDel")->setText(captions.del);
    // Only a data row can be deleted.
    MenuItem("mnuGridDel")->setEnabled(GridCmd.PopupRow >= 2);
    mnuGrid_->popup(globalPos);
}

// Fits the window to the program type after construction. Test and Calibrate/Review depend on
// debug mode and load-cell type, and the vocabulary replaces the button captions.
void frmMain::Load() {
    setWindowTitle(Prog.ProgramTitle + captionSuffix);
    setWindowIcon(QIcon(Prog.IconFile));
    Button("cmdTest")->setVisible(Param.DebugMode);
    Button("cmdCalibrate")->setVisible(Prog.LoadCellType);
    Button("cmdCalibrate")->setEnabled(Prog.LoadCellType);
    Button("cmdReview")->setVisible(Prog.LoadCellType);
    Button("cmdTest")->setEnabled(Param.DebugMode);
    Button("cmdReview")->setEnabled(Prog.LoadCellType);
    txtServoInfo->setVisible(Param.DebugMode);
    // Only the bend and tension datasheets hold failure stresses to analyse.
    const bool analysable = Prog.IsBendTest || Prog.KortelType;
    cmdAnalysis->setVisible(analysable);
    MenuItem("mnuGridAnalysis")->setVisible(analysable);
    const ProgramVocabulary words = VocabularyOfProgram();
    for (const CommandWords& command : words.commands) {
        Button(command.name)->setText(command.caption);
        Button(command.name)->setToolTip(command.toolTip);
    }
    setupPanel->ApplyVocabulary(words);
    MenuItem("mnuDataHeaders")->setChecked(GridCmd.IncludeHeaders);
    // From here on the motion, servo and plot modules call back into these windows; the destructor
    // undoes each registration.
    Motion.View = moving;
    Motion.Repeat = this;
    Servo.View = this;
    TensionPlotsView = this;
    StripPlotView = this;
    loaderStatus->Attach();
    // Move commands are enabled only after the drive can be asked whether it is present.
    EnableMoveCommands();
    DisplayDataFileName();
    RefreshStatusBar();
    setupPanel->StuffTextBoxes();
    setupPanel->ShowPreloadSpeed();
}

void frmMain::ConnectSetupPanel() {
    // A name with no button, or a disabled button, is ignored, so focus never lands on a command
    // that cannot run.
    connect(setupPanel, &SetupPanel::NextCommandWanted, this, [this](const QString& name) {
        QPushButton* button = Button(name);
        if (button && button->isEnabled())
            button->setFocus(Qt::OtherFocusReason);
    });
    connect(setupPanel, &SetupPanel::PositionToolTipChanged, this, [this](const QString& tip) {
        frmPosition->setToolTip(tip);
        ShowPosition();
    });
}

// Each pointer is cleared only if it still names this window or its moving window, so a
// registration made by another window is left alone.
frmMain::~frmMain() {
    // The motion module must not be left pointing at windows that are gone.
    if (Motion.View == moving)
        Motion.View = nullptr;
    if (Motion.Repeat == this)
        Motion.Repeat = nullptr;
    if (Servo.View == this)
        Servo.View = nullptr;
    if (TensionPlotsView == this)
        TensionPlotsView = nullptr;
    if (StripPlotView == this)
        StripPlotView = nullptr;
}

void frmMain::ConnectMoveCommands() {
    connect(Button("cmdLoad"), &QPushButton::clicked, this, &frmMain::cmdLoad_Click);
    connect(Button("cmdGoto"), &QPushButton::clicked, this, &frmMain::cmdGoto_Click);
    connect(Button("cmdBreak"), &QPushButton::clicked, this, &frmMain::cmdBreak_Click);
    connect(Button("cmdZero"), &QPushButton::clicked, this, &frmMain::cmdZero_Click);
    connect(Button("cmdAutoMode"), &QPushButton::clicked, this, &frmMain::cmdAutoMode_Click);
}

// Example: with Prog.Rabbit set and no drive present, all six buttons are disabled; without Rabbit
// they are always enabled. The early return leaves the buttons as automatic mode set them.
void frmMain::EnableMoveCommands() {
    // A System Controller type can move only when the controller was found.
    // Automatic mode sets the buttons its own way while it runs.
    if (AutoMode.AutoModeRunning)
        return;
    const bool reachable = !Prog.Rabbit || TheDrive().Present();
    for (const char* name :
         {"cmdLoad", "cmdGoto", "cmdBreak", "cmdZero", "cmdAutoMode", "cmdHardware"})
        Button(name)->setEnabled(reachable);
}

void frmMain::cmdLoad_Click() {
    if (Prog.LoadCellType) {
        // A servo left with another run's factor would load at that speed.
        PrepareServo();
        LoadFiberCapstans();
    } else {
        LoadFibers();
    }
    ShowPosition();
    setupPanel->SetNextFocus();
}

// Each experiment branch asks WaitBeforeBreak first, and a false answer skips the run. Kortel is
// checked before the plain load-cell case, so a Kortel load-cell type runs its tension test and
// then also reports the residual load.
void frmMain::cmdBreak_Click() {
    if (Prog.KortelType) {
        if (WaitBeforeBreak())
            tensionRunToBreak();
    } else if (Prog.MavekType || Prog.DraxoType) {
        if (WaitBeforeBreak())
            StripRun();
    } else if (Prog.LoadCellType) {
        // The proof tester has no experiment of its own here: only the
        // residual load is looked at.
    } else {
        BreakFibersCommand();
    }
    if (Prog.LoadCellType)
        TellResidualLoad();
    ShowPosition();
    setupPanel->SetNextFocus();
}

// The load-cell types prepare the servo first, as cmdLoad_Click does.
void frmMain::cmdZero_Click() {
    if (Prog.LoadCellType)
        PrepareServo();
    if (Prog.SkipStartupZero) {
        // Such a type keeps no zero of its own: where the motor is, is 0.
        SetMotorPosition(0);
        // The drive is sent its switch settings after the motor position is set.
        TheDrive().SendSwitches();
    } else {
        OpenZeroWindow();
    }
    ShowPosition();
    setupPanel->SetNextFocus();
}

// The window reports changes while it is open, so the position and the panel follow without
// waiting for it to close.
void frmMain::OpenZeroWindow() {
    zero window(this);
    window.onChanged = [this] {
        ShowPosition();
        setupPanel->StuffTextBoxes();
    };
    window.exec();
}

void frmMain::cmdGoto_Click() {
    GoToPosition();
    ShowPosition();
    setupPanel->SetNextFocus();
}

// intervalMs is the delay between repeats of the break sound.
void frmMain::Start(int intervalMs) {
    tmrSounds->start(intervalMs);
}

void frmMain::Stop() {
    tmrSounds->stop();
}

void frmMain::ShowPosition() {
    lblPosition->setText(QString::number(Motor.MotorPosition));
}

void frmMain::ShowSpecimenCount() {
    setupPanel->Field(PanelField::txtSpecimenCount)->setText(QString::number(Param.SpecimenCount));
}

// Elides the middle of the path to the label's width, with at least 200 pixels: a label only 50
// pixels wide still gets 200 pixels of text. The tool tip keeps the full path.
void frmMain::DisplayDataFileName() {
    const QString& name = Param.DataFileName;
    const int width = std::max(lblDataFile->width(), 200);
    lblDataFile->setText(lblDataFile->fontMetrics().elidedText(name, Qt::ElideMiddle, width));
    lblDataFile->setToolTip(name);
}

// Load-cell types show the current load; an empty answer leaves the previous message up. The other
// types show the automatic-mode status.
void frmMain::RefreshStatusBar() {
    if (Prog.LoadCellType) {
        const QString load = CalibrationCommands::StatusLoadText();
        if (!load.isEmpty())  // empty while another exchange runs
            statusBar()->showMessage(load);
        return;
    }
    statusBar()->showMessage(AutoModeStatusText());
}

void frmMain::cmdCalibrate_Click() {
    // The status timer is paused while the calibration window runs and restarted only if this
    // window is active, the same rule changeEvent keeps.
    tmrMain->stop();
    {
        frmLoadCalibrateMain window(this);
        window.exec();
    }
    RefreshStatusBar();
    if (isActiveWindow())
        tmrMain->start();
}

// The text is read as Latin-1; "A\r\nB" becomes two lines. The view is then scrolled so the latest
// line is visible.
void frmMain::ShowServoInfo(std::string_view text) {
    QString shown = QString::fromLatin1(text.data(), qsizetype(text.size()));
    // The log's lines end in CR LF; the box breaks lines at LF alone.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtServoInfo->setPlainText(shown);
    txtServoInfo->moveCursor(QTextCursor::End);
    txtServoInfo->ensureCursorVisible();
}

void frmMain::SetNoisyCheck(bool noisy) {
    MenuItem("mnuOptionsNoisy")->setChecked(noisy);
}

void frmMain::mnuOptionsNoisy_Click() {
    // The global setting is flipped first and the check mark is set from it, so the two cannot
    // disagree.
    Param.Noisy = !Param.Noisy;
    SetNoisyCheck(Param.Noisy);
}

void frmMain::cmdExit_Click() {
    close();
}

void frmMain::cmdHardware_Click() {
    {
        frmHardware window(this);
        window.exec();
    }
    // The hardware window may have moved the motor, so the position is read back from the drive
    // before it is shown.
    TakePositionFromDrive();
    ShowPosition();
    setupPanel->SetNextFocus();
}

// Only Kortel types have load-time plots; TensionResult.valid stays false until a fiber has been
// broken in this run of the program.
void frmMain::cmdReview_Click() {
    if (!Prog.KortelType) {
        MsgBox("Unhandled mode in cmdReview_Click", Mb::Information);
        return;
    }
    if (!TensionResult.valid) {
        MsgBox("No fiber has been broken since the program started, so there are no load/time "
               "plots to review yet.",
               Mb::Information, "NOTHING TO REVIEW");
        return;
    }
    ShowLoadTimePlots();
}

// An open plot window that shows another result is closed, which saves its files as the options
// say, and a new one is made. A window that already shows this result is only refreshed.
void frmMain::ShowLoadTimePlots() {
    if (loadTimePlots && loadTimePlots->Identifier() != TensionResult.identifier) {
        // It deletes itself once closed.
        loadTimePlots->cmdClose_Click();
        loadTimePlots = nullptr;
    }
    if (!loadTimePlots) {
        // The window is given loadTimeText, which produces the record text on demand for copying
        // and saving.
        loadTimePlots = new frmLoadTimePlots(loadTimeText, this);
        loadTimePlots->setAttribute(Qt::WA_DeleteOnClose);
    }
    loadTimePlots->ShowResult();
    loadTimePlots->show();
    loadTimePlots->raise();
}

// An existing force plot is always closed and replaced, never reused.
void frmMain::ShowForcePlot() {
    if (forcePlot) {
        // It deletes itself once closed.
        forcePlot->cmdExit_Click();
        forcePlot = nullptr;
    }
    forcePlot = frmBigPlot::ForcePlot(this);
    forcePlot->setAttribute(Qt::WA_DeleteOnClose);
    forcePlot->show();
    forcePlot->raise();
}

void frmMain::cmdTest_Click() {
    // Example: from 250 the motor goes to 1250 and back to 250 at the maximum step rate.
    const int32_t start = Motor.MotorPosition;
    Move(start + kTestMoveSteps, Param.MaxStepRate, 0, kReportStopped, "Test");
    Move(start, Param.MaxStepRate, 0, kReportStopped, "Test");
    ShowPosition();
}

void frmMain::lblDataFile_Click() {
    MsgBox("Full data file path and name:\r" + Param.DataFileName, Mb::Information);
}

// A refusal from ShutDown cancels the close, and the window stays. Otherwise the process exits
// with ProgramExitStatus.
void frmMain::closeEvent(QCloseEvent* event) {
    // During automatic mode the moving window leaves this window usable; the
    // program does not end under a running move.
    if (moving->isVisible()) {
        event->ignore();
        return;
    }
    if (!ShutDown()) {
        event->ignore();
        return;
    }
    event->accept();
    Svc().process->Exit(ProgramExitStatus());
}

// Returns true for L, B, G and Z even when their button is disabled, so the key is consumed and
// not passed on; any other key returns false.
bool frmMain::CommandKey(int key) {
    static const QMap<int, QString> commands = {{Qt::Key_L, "cmdLoad"},
                                                {Qt::Key_B, "cmdBreak"},
                                                {Qt::Key_G, "cmdGoto"},
                                                {Qt::Key_Z, "cmdZero"}};
    const QString name = commands.value(key);
    if (name.isEmpty())
        return false;
    QPushButton* button = Button(name);
    if (button->isEnabled())
        button->click();
    return true;
}

// Plain key presses on a command button may fire a move command. Ctrl or Alt combinations pass
// through, so menu shortcuts and mnemonics still work.
bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblDataFile && event->type() == QEvent::MouseButtonRelease) {
        lblDataFile_Click();
        return true;
    }
    if (event->type() == QEvent::KeyPress && qobject_cast<QPushButton*>(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (CommandKey(key->key()))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The elided path depends on the label's width, so it is redone after each resize.
void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    DisplayDataFileName();
}

// Once at a time: closing the box, or the calibration window, activates this
// window again, and without this the person would get box after box, each
// with a calibration window of its own.
void frmMain::OfferCalibration() {
    // Skipped while a modal window is open, while this window is inactive, or when no calibration
    // is needed. The flag covers the calibration window's own exec, during which activation
    // changes come back here.
    if (offeringCalibration_ || QApplication::activeModalWidget() ||
        !CalibrationCommands::CalibrationNeededOnActivate() || !isActiveWindow())
        return;
    offeringCalibration_ = true;
    CalibrationCommands::TellCalibrationNeeded();
    cmdCalibrate_Click();
    offeringCalibration_ = false;
}

// On activation the move commands are re-enabled according to the drive and status polling
// resumes. On deactivation polling stops and the status is refreshed once.
void frmMain::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            EnableMoveCommands();
            tmrMain->start();
            if (CalibrationCommands::CalibrationNeededOnActivate())
                // After the activation, not inside it: the window opens modally.
                QTimer::singleShot(0, this, [this] { OfferCalibration(); });
        } else {
            tmrMain->stop();
            RefreshStatusBar();
        }
    }
    QMainWindow::changeEvent(event);
}
