#pragma once
// The main window: menus, the command buttons, the motor position, the data
// file name and the status bar. It shows state and forwards clicks; the work
// is done by the logic modules.

#include <QMainWindow>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>

#include "auto/AutoSequence.h"
#include "motion/AlertRepeat.h"
#include "tension/ForcePlotView.h"
#include "tension/LoadTimePlotsView.h"
#include "tension/TensionAnalysis.h"
#include "tension/ServoInfoView.h"
#include "ui/frmAnalysis.h"
#include "ui/frmBigPlot.h"
#include "ui/frmLoadTimePlots.h"

class QAction;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QMenu;
class QPushButton;
class QTimer;
class QVBoxLayout;
class frmMoving;
class LoaderStatusLabel;
class grdResults;
class SetupPanel;

class frmMain : public QMainWindow,
                public AlertRepeat,
                public AutoSequenceView,
                public ServoInfoView,
                public LoadTimePlotsView,
                public ForcePlotView {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The window's load handler: caption, icon, which controls show.
    void Load();
    void ShowPosition();
    void DisplayDataFileName();
    // The set-up panel's "Specimen #" box shows the next specimen number.
    void ShowSpecimenCount();
    void RefreshStatusBar();
    void SetNoisyCheck(bool noisy);

    // The move commands.
    void cmdLoad_Click();
    void cmdGoto_Click();
    void cmdBreak_Click();
    void cmdZero_Click();
    // The zero window, modal; the position and groove depth shown follow it.
    void OpenZeroWindow();
    // Enables the commands that need the apparatus where it can be reached.
    void EnableMoveCommands();
    // The load-cell calibration window, modally.
    void cmdCalibrate_Click();

    // The servo's gain line and log in txtServoInfo, its cursor at the end.
    void ShowServoInfo(std::string_view text) override;
    // The load-time plots of the last analysed run, in a window of their
    // own. A window still showing an earlier run is closed first, which
    // saves that run's files when the options ask for them; one showing
    // this run is brought to the front.
    void ShowLoadTimePlots() override;
    QPointer<frmLoadTimePlots> loadTimePlots;
    // Gives the plots window the record as text (the clipboard, the saved
    // load-time data).
    frmLoadTimePlots::RecordText loadTimeText = LT_Data_String;
    // The force-position plot of the last strip or pullout pull, in a
    // window of its own; an earlier pull's plot is closed first through its
    // Exit, which saves that pull's files when the options ask for them.
    void ShowForcePlot() override;
    QPointer<frmBigPlot> forcePlot;

    // The break sound's repeat (tmrSounds).
    void Start(int intervalMs) override;
    void Stop() override;

    // What the automatic-mode run shows here.
    void RefreshSetupPanel() override;
    void UpdateStatusBar() override;
    void EnterRunningState() override;
    void LeaveRunningState() override;
    void RunEnded() override;
    // The automatic-mode button pressed for a stop signal; false when no run
    // is on (or stopped on a problem) for it to stop.
    bool StopAutoModeForSignal();

    // The data file and datasheet commands.
    void cmdDataFile_Click();
    void cmdSaveAs_Click();
    void cmdExport_Click();
    void mnuCopySpecial_Click();

    // The strength analysis of the data file's rows, in a window that stays
    // open beside this one; opened again it comes to the front.
    void cmdAnalysis_Click();
    QPointer<frmAnalysis> analysis;
    // Beside the data file's name above the grid, and usable during a run.
    QPushButton* cmdAnalysis = nullptr;

    // The options window, then a data file if none is open; the calculator.
    void cmdOptions_Click();
    void cmdAutoMode_Click();
    void cmdCalculator_Click();
    // Opens the "Data sheet" menu at the mouse, captioned for the cell
    // under it.
    void ShowGridMenu(const QPoint& globalPos);
    QMenu* GridMenu() const { return mnuGrid_; }

    // Command buttons by name ("cmdLoad" ...) and menu items ("mnuFileOpen" ...).
    QPushButton* Button(const QString& name) const { return buttons_.value(name); }
    QAction* MenuItem(const QString& name) const { return menuItems_.value(name); }

    // Where the datasheet grid goes.
    QVBoxLayout* gridArea = nullptr;
    grdResults* grid = nullptr;
    SetupPanel* setupPanel = nullptr;
    QLabel* lblPosition = nullptr;
    QLabel* lblDataFile = nullptr;
    QPlainTextEdit* txtServoInfo = nullptr;
    QGroupBox* frmPosition = nullptr;
    QTimer* tmrMain = nullptr;
    LoaderStatusLabel* loaderStatus = nullptr;  // status bar panel 2
    QTimer* tmrSounds = nullptr;
    frmMoving* moving = nullptr;

    // Suffix for the caption, e.g. when running on the simulated apparatus.
    QString captionSuffix;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildMenus();
    void BuildButtons(QVBoxLayout* column);
    void BuildGrid();
    void ConnectMoveCommands();
    void ConnectDataCommands();
    void ConnectSetupPanel();
    void ConnectOptionCommands();
    // The Help menu and F1 anywhere in the program.
    void ConnectHelpCommands();
    QAction* AddItem(QMenu* menu, const QString& name, const QString& caption);
    void mnuOptionsNoisy_Click();
    void cmdExit_Click();
    void cmdHardware_Click();
    void cmdReview_Click();
    void cmdTest_Click();
    void lblDataFile_Click();
    // A key pressed on any command button: L, B, G and Z run their commands.
    bool CommandKey(int key);
    // The box saying the load cell has no calibration, then the calibration window.
    void OfferCalibration();

    // What was enabled before automatic mode turned it all off.
    QList<QPair<QPointer<QWidget>, bool>> enabledBeforeAutoMode_;
    QString autoModeCaption_;
    bool inRunningState_ = false;
    bool offeringCalibration_ = false;
    QMap<QString, QPushButton*> buttons_;
    QMap<QString, QAction*> menuItems_;
    QMenu* mnuGrid_ = nullptr;
};
