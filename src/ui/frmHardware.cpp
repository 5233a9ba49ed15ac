/*
 * Builds the hardware set-up dialog: a list of the printer ports that have a nonzero base address,
 * labels for the input lines and output bits, six output options and a toggle-speed slider, all
 * backed by a HardwareTester member. A 50 ms timer calls tmrIO_Timer. It takes one Tick from the
 * tester, refreshes the output labels when that tick toggled and the input labels when it read the
 * inputs, and plays a sound for each. Clicking a port entry switches the port at once, and OK
 * commits the selected port. Cancel and Escape pass through Finish and then hand back the port in
 * use at opening; closing the window only runs Finish.
 */
#include "ui/frmHardware.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "startup/ApparatusConnection.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/direct/ParallelPort.h"
#include "params/Parameters.h"
#include "params/Utilities.h"

namespace {

QLabel* ValueLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel("...", parent);
    label->setObjectName(name);
    label->setMinimumWidth(60);
    return label;
}

}  // namespace

frmHardware::frmHardware(QWidget* parent) : QDialog(parent) {
    setObjectName("frmHardware");
    setWindowTitle("Hardware setup");
    // Modal to the main window only: the simulated apparatus's panel must stay
    // usable while the lines are watched here.
    if (parent)
        setWindowModality(Qt::WindowModal);
    lptAtOpening_ = Param.LPTnum;

    lblFrequency = new QLabel(this);
    lblFrequency->setObjectName("lblFrequency");
    // ApTimer::Frequency is divided by 1e6 for display in MHz, so a frequency of 3579545 becomes
    // 3.579545 before FormatFixed formats it.
    if (Param.DebugMode)
        lblFrequency->setText("Timing frequency " +
                              FormatFixed(double(ApTimer::Frequency()) / 1e6, 1, 2) + " MHz");
    else
        lblFrequency->setText("Select the printer port connected to the two-point bend apparatus.");

    listLPTlist = new QListWidget(this);
    listLPTlist->setObjectName("listLPTlist");
    listLPTlist->setMaximumHeight(90);
    connect(listLPTlist, &QListWidget::itemClicked, this, [this] { listLPTlist_Click(); });
    FillPortList();

    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    // With Prog.Rabbit false and Param.LPTnum still 0, the cancel button reads "Quit program";
    // what cancelling then does is left to CancelPrinterPortChoice.
    const bool noPortYet = !Prog.Rabbit && Param.LPTnum == 0;
    cmdCancel = new QPushButton(noPortYet ? "Quit program" : "Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    auto* lines = new QHBoxLayout;
    lines->addWidget(BuildInputs());
    lines->addWidget(BuildOutputs());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFrequency);
    layout->addWidget(listLPTlist);
    layout->addLayout(lines);
    layout->addLayout(buttons);

    tmrIO = new QTimer(this);
    tmrIO->setObjectName("tmrIO");
    tmrIO->setInterval(50);
    connect(tmrIO, &QTimer::timeout, this, [this] { tmrIO_Timer(); });
    // The output labels are filled before the first tick. The input labels keep "..." until the
    // tester first reports a read.
    ShowOutputs();
    tmrIO->start();
}

frmHardware::~frmHardware() = default;

void frmHardware::FillPortList() {
    // Ports 1 to 10 are tried, and any with base address 0 is skipped. Each item stores its port
    // number under UserRole, so rows still map to ports when numbers are missing: with bases only
    // for LPT1 and LPT3, row 0 holds 1 and row 1 holds 3.
    for (int n = 1; n <= 10; ++n) {
        const uint32_t base = ParPort.LPTBase[n];
        if (base == 0)
            continue;
        // The base appears in upper-case hex after "&h", so 0x378 shows as "&h378".
        auto* item = new QListWidgetItem("LPT" + QString::number(n) + " base address &h" +
                                         QString::number(base, 16).toUpper());
        item->setData(Qt::UserRole, n);
        listLPTlist->addItem(item);
        if (n == Param.LPTnum)
            listLPTlist->setCurrentItem(item);
    }
}

QWidget* frmHardware::BuildInputs() {
    auto* box = new QGroupBox("Inputs", this);
    auto* grid = new QGridLayout(box);
    lblOpen = ValueLabel("lblOpen", box);
    lblClose = ValueLabel("lblClose", box);
    lblHalt = ValueLabel("lblHalt", box);
    lblBreak = ValueLabel("lblBreak", box);
    lblContact = ValueLabel("lblContact", box);
    lblDisable = ValueLabel("lblDisable", box);
    lblStopButton = ValueLabel("lblStopButton", box);
    // The printer port has no stop-button line; the System Controller's does.
    lblStopButton->setText(Prog.Rabbit ? "..." : "not wired");
    const std::pair<const char*, QLabel*> rows[] = {
        {"Open limit", lblOpen},       {"Close limit", lblClose}, {"Halt", lblHalt},
        {"Break", lblBreak},           {"Contact", lblContact},   {"Disable", lblDisable},
        {"Stop button", lblStopButton}};
    int row = 0;
    for (const auto& [caption, label] : rows) {
        grid->addWidget(new QLabel(caption, box), row, 0);
        grid->addWidget(label, row++, 1);
    }
    return box;
}

QWidget* frmHardware::BuildOutputs() {
    auto* box = new QGroupBox("Outputs", this);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    const char* captions[6] = {"None",
                               "Step motor (opening)",
                               "Step motor (closing)",
                               "Toggle direction",
                               "Toggle high current",
                               "Toggle bit 4"};
    // Each button's group id equals its index, so idClicked passes the option number straight
    // through optOutputs_Click to the tester; option 0, "None", starts checked.
    for (int option = 0; option < 6; ++option) {
        optOutputs[option] = new QRadioButton(captions[option], box);
        optOutputs[option]->setObjectName("optOutputs" + QString::number(option));
        group->addButton(optOutputs[option], option);
        layout->addWidget(optOutputs[option]);
    }
    optOutputs[0]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { optOutputs_Click(id); });

    auto* speed = new QHBoxLayout;
    speed->addWidget(new QLabel("Toggle speed", box));
    Slider1 = new QSlider(Qt::Horizontal, box);
    Slider1->setObjectName("Slider1");
    Slider1->setRange(0, 6);
    // Each slider position, 0 to 6, goes to the tester unchanged on every change.
    connect(Slider1, &QSlider::valueChanged, this, [this](int v) { tester_.SetSlider(v); });
    speed->addWidget(Slider1);
    layout->addLayout(speed);

    auto* grid = new QGridLayout;
    // The step label names itself ("Step High").
    const char* names[4] = {"", "Direction", "High current", "Bit 4"};
    for (int i = 0; i < 4; ++i) {
        lblOutputs[i] = ValueLabel("lblOutputs" + QString::number(i), box);
        grid->addWidget(new QLabel(names[i], box), i, 0);
        grid->addWidget(lblOutputs[i], i, 1);
    }
    layout->addLayout(grid);
    return box;
}

int frmHardware::PortOfEntry(int row) const {
    const QListWidgetItem* item = listLPTlist->item(row);
    // A row outside the list, such as -1, yields a null item and so port 0.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void frmHardware::optOutputs_Click(int option) {
    // Stopping and restarting the timer restarts its 50 ms interval, so the first tick under the
    // new option comes a full interval after the switch.
    tmrIO->stop();
    tester_.SelectOption(option);
    ShowOutputs();
    tmrIO->start();
}

void frmHardware::listLPTlist_Click() {
    // The port in use changes before OK; Cancel later restores lptAtOpening_ through
    // CancelPrinterPortChoice.
    ParallelPort::UsePort(PortOfEntry(listLPTlist->currentRow()));
}

void frmHardware::tmrIO_Timer() {
    const TesterTick tick = tester_.Tick();
    // Output labels and their sound follow only a toggle, and the sound is skipped when the tick
    // names none. Input labels refresh on every read, with CHANGE.WAV only when the tester reports
    // a change.
    if (tick.toggled) {
        ShowOutputs();
        if (!tick.sound.isEmpty())
            Play(tick.sound);
    }
    if (tick.inputsRead) {
        ShowInputs();
        if (tick.inputsChanged)
            Play("CHANGE.WAV");
    }
}

void frmHardware::ShowInputs() {
    // Only six inputs are refreshed here; the stop-button label keeps the text set in BuildInputs.
    lblOpen->setText(tester_.InputLabel(HardwareTester::kOpen));
    lblClose->setText(tester_.InputLabel(HardwareTester::kClose));
    lblHalt->setText(tester_.InputLabel(HardwareTester::kHalt));
    lblBreak->setText(tester_.InputLabel(HardwareTester::kBreak));
    lblContact->setText(tester_.InputLabel(HardwareTester::kContact));
    lblDisable->setText(tester_.InputLabel(HardwareTester::kDisable));
}

void frmHardware::ShowOutputs() {
    const auto labels = tester_.OutputLabels();
    for (int i = 0; i < 4; ++i) lblOutputs[i]->setText(labels[i]);
}

void frmHardware::Play(const QString& wave) {
    // Wave files are looked up directly in the program's folder, Prog.AppPath.
    Svc().sound->PlayWave(Prog.AppPath + "/" + wave);
}

void frmHardware::cmdOK_Click() {
    if (!Prog.Rabbit) {
        // The current row of a focused list is not a choice: only a
        // selected entry is.
        const QList<QListWidgetItem*> chosen = listLPTlist->selectedItems();
        const int row = chosen.isEmpty() ? -1 : listLPTlist->row(chosen.first());
        if (row < 0) {
            MsgBox("You must select one of the printer ports from the list", Mb::Critical);
            return;
        }
        // Only when Prog.Rabbit is false does OK need a list entry; with none selected, the error
        // shows and the window stays open.
        ChoosePrinterPort(PortOfEntry(row));
    }
    // Finish runs before accept, so the outputs are idle by the time the dialog returns.
    Finish();
    accept();
}

void frmHardware::cmdCancel_Click() {
    Finish();
    // The base class's reject is called by name, because this class's reject override calls
    // cmdCancel_Click, which would loop. The dialog closes before the port choice is undone.
    QDialog::reject();
    CancelPrinterPortChoice(lptAtOpening_);
}

void frmHardware::reject() {
    // Escape and any other rejection take the cancel path, so the port from opening is restored.
    cmdCancel_Click();
}

// Stops toggling and leaves the outputs idle, whichever way the window closes.
void frmHardware::Finish() {
    // OK or Cancel and then closeEvent can each call Finish for one closing; the flag lets the
    // timer and tester stop only once.
    if (finished_)
        return;
    finished_ = true;
    tmrIO->stop();
    tester_.Stop();
}

void frmHardware::closeEvent(QCloseEvent* event) {
    // Finish runs before the base handler, so a close from the title bar also leaves the outputs
    // idle.
    Finish();
    QDialog::closeEvent(event);
}
