/*
 * Builds a debug window for the controller. Timer1 runs while the window is shown and puts the
 * current input byte in lblInput. testTimer_, switched by InPort, lists the input bits each time
 * the byte changes. Both timers skip a tick while TheDrive() is busy, and both stop when the
 * window is hidden. The loader buttons run their commands one at a time through RunLoaderCommand.
 * Plot puts the samples of the last load-cell move into a hidden chart and shows a frmBigPlot copy
 * of it modally.
 */
#include "ui/frmDebug.h"

#include <QCheckBox>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "auto/Loader.h"
#include "hw/Drive.h"
#include "hw/LoaderPort.h"
#include "hw/controller/InputBitLines.h"
#include "loadcell/LoadSumReadout.h"
#include "params/NumberText.h"
#include "seams/Services.h"
#include "tension/CaptureRing.h"
#include "ui/Chart.h"
#include "ui/CommandButton.h"
#include "ui/WhenControllerFree.h"
#include "ui/frmBigPlot.h"

namespace {

// The number of load-sum lines cmdControls_Click reads, the ten its tooltip mentions.
constexpr int kLoadSumLines = 10;

}  // namespace

frmDebug::frmDebug(QWidget* parent) : QDialog(parent) {
    setObjectName("frmDebug");
    setWindowTitle("Debug");
    // Modal to the windows it was opened from only, so that the simulated
    // apparatus's switches can be worked while the input bits are watched.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    txtOutput = new QPlainTextEdit(this);
    txtOutput->setObjectName("txtOutput");
    txtOutput->setReadOnly(true);
    txtOutput->setMinimumSize(320, 260);
    lblInput = new QLabel(InputByteCaption(0), this);
    lblInput->setObjectName("lblInput");
    lblInput->clear();
    // The default turn time is set from kLoaderStepsPerTurn.
    txtPeriod = new QLineEdit(NumberText(kLoaderStepsPerTurn * 0.026), this);
    txtPeriod->setObjectName("txtPeriod");
    txtPeriod->setToolTip("Seconds one roller turn of the loader is to take");
    chkMotor2 = new QCheckBox("Loader motor &2", this);
    chkMotor2->setObjectName("chkMotor2");

    cmdTest = MakeCommandButton(this, "cmdTest", "InPort", "List the input bits as they change");
    cmdControls = MakeCommandButton(this, "cmdControls", "&Load sums",
                                    "Set up load acquisition and read ten load sums");
    cmdLoader = MakeCommandButton(this, "cmdLoader", "&Time loader",
                                  "Time one roller turn of the chosen loader motor");
    cmdInsert = MakeCommandButton(this, "cmdInsert", "&Insert", "Feed and insert a fiber");
    cmdSlacken = MakeCommandButton(this, "cmdSlacken", "&Slacken", "Slacken the inserted fiber");
    cmdDiscard = MakeCommandButton(this, "cmdDiscard", "Dis&card",
                                   "Withdraw the broken fiber and discard its end");
    cmdPlot = MakeCommandButton(this, "cmdPlot", "&Plot",
                                "Plot the load-time samples of the last load-cell move");
    cmdDone = MakeCommandButton(this, "cmdDone", "&Done");

    connect(cmdTest, &QPushButton::clicked, this, &frmDebug::cmdTest_Click);
    connect(cmdControls, &QPushButton::clicked, this, &frmDebug::cmdControls_Click);
    connect(cmdLoader, &QPushButton::clicked, this, &frmDebug::cmdLoader_Click);
    connect(cmdInsert, &QPushButton::clicked, this, &frmDebug::cmdInsert_Click);
    connect(cmdSlacken, &QPushButton::clicked, this, &frmDebug::cmdSlacken_Click);
    connect(cmdDiscard, &QPushButton::clicked, this, &frmDebug::cmdDiscard_Click);
    connect(cmdPlot, &QPushButton::clicked, this, &frmDebug::cmdPlot_Click);
    connect(cmdDone, &QPushButton::clicked, this, &QDialog::accept);

    auto* loader = new QGridLayout;
    loader->addWidget(new QLabel("Turn (s)", this), 0, 0);
    loader->addWidget(txtPeriod, 0, 1);
    loader->addWidget(chkMotor2, 1, 0, 1, 2);
    loader->addWidget(cmdLoader, 2, 0, 1, 2);
    loader->addWidget(cmdInsert, 3, 0, 1, 2);
    loader->addWidget(cmdSlacken, 4, 0, 1, 2);
    loader->addWidget(cmdDiscard, 5, 0, 1, 2);
    auto* side = new QVBoxLayout;
    side->addWidget(cmdTest);
    side->addWidget(cmdControls);
    side->addSpacing(8);
    side->addLayout(loader);
    side->addSpacing(8);
    side->addWidget(cmdPlot);
    side->addStretch(1);
    side->addWidget(cmdDone);
    auto* left = new QVBoxLayout;
    left->addWidget(lblInput);
    left->addWidget(txtOutput, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(side);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(kTimer1Ms);
    connect(Timer1, &QTimer::timeout, this, &frmDebug::Timer1_Timer);
    testTimer_ = new QTimer(this);
    testTimer_->setInterval(kPollMs);
    connect(testTimer_, &QTimer::timeout, this, &frmDebug::PollInputs);
}

void frmDebug::showEvent(QShowEvent* event) {
    // Polling starts each time the window appears; hideEvent stops it.
    Timer1->start();
    QDialog::showEvent(event);
}

// Nothing polls the controller while the window is away.
void frmDebug::hideEvent(QHideEvent* event) {
    Timer1->stop();
    testTimer_->stop();
    // testTimer_ has been stopped, so the button goes back to its start caption.
    cmdTest->setText("InPort");
    QDialog::hideEvent(event);
}

void frmDebug::Timer1_Timer() {
    // The status timer and the commands share the controller: a poll that
    // finds it busy waits for the next tick.
    if (TheDrive().Busy())
        return;
    // A failed read keeps the last caption.
    if (const std::optional<uint8_t> byte = TheDrive().ReadInputs())
        lblInput->setText(InputByteCaption(*byte));
}

void frmDebug::cmdTest_Click() {
    if (testTimer_->isActive()) {
        testTimer_->stop();
        cmdTest->setText("InPort");
        return;
    }
    cmdTest->setText("Stop");
    // -1 is no byte value, so the first read after starting is always listed.
    lastByte_ = -1;
    testTimer_->start();
}

void frmDebug::PollInputs() {
    if (TheDrive().Busy())
        return;
    const std::optional<uint8_t> byte = TheDrive().ReadInputs();
    // Only a changed byte is listed; a failed read changes nothing.
    if (!byte || int(*byte) == lastByte_)
        return;
    lastByte_ = *byte;
    for (const QString& line : InputBitLines(*byte)) txtOutput->appendPlainText(line);
}

void frmDebug::cmdControls_Click() {
    // When this returns true the click ends here; the lambda handed over repeats this handler.
    if (PutOffWhileControllerBusy(this, [this] { cmdControls_Click(); }))
        return;
    StartLoadSumReadout();
    // The output is cleared only after the readout has been set up.
    txtOutput->clear();
    // Up to ten lines; a missing line is skipped and reading goes on.
    for (int i = 0; i < kLoadSumLines; ++i)
        if (const std::optional<QString> line = NextLoadSumLine())
            txtOutput->appendPlainText(line->trimmed());
}

void frmDebug::RunLoaderCommand(const std::function<void()>& command) {
    // The four loader buttons are disabled while the command runs and enabled again once it
    // returns.
    const QList<QPushButton*> buttons{cmdLoader, cmdInsert, cmdSlacken, cmdDiscard};
    for (QPushButton* b : buttons) b->setEnabled(false);
    command();
    for (QPushButton* b : buttons) b->setEnabled(true);
}

void frmDebug::cmdLoader_Click() {
    RunLoaderCommand([this] { TimeLoaderTurn(); });
}

void frmDebug::TimeLoaderTurn() {
    double seconds = 0;
    // A text that is not a number, or a negative one, is refused; 0 is accepted.
    if (!IsNumeric(txtPeriod->text(), &seconds) || seconds < 0) {
        MsgBox("The loader turn takes a number of seconds, 0 or more.", Mb::Exclamation);
        return;
    }
    // The check box picks which motor's mask is timed.
    const int mask = chkMotor2->isChecked() ? kLoaderMotor2 : kLoaderMotor1;
    txtOutput->appendPlainText(LoaderTimingText(LoaderTimeTurn(seconds, mask)));
}

void frmDebug::cmdInsert_Click() {
    RunLoaderCommand([] { LoaderManualAction(&LoaderFeed); });
}

void frmDebug::cmdSlacken_Click() {
    RunLoaderCommand([] { LoaderManualAction(&LoaderSlacken); });
}

void frmDebug::cmdDiscard_Click() {
    RunLoaderCommand([] { LoaderManualAction(&LoaderWithdraw); });
}

void frmDebug::cmdPlot_Click() {
    const std::vector<LoadTimePoint> samples = CapturedLoadTime();
    // With nothing captured, a message is shown and no window opens.
    if (samples.empty()) {
        MsgBox("No load-time samples have been recorded yet: the plot shows the samples of the "
               "last load-cell move.",
               Mb::Information, "NOTHING TO PLOT");
        return;
    }
    QList<QPointF> points;
    points.reserve(qsizetype(samples.size()));
    for (const LoadTimePoint& p : samples) points += QPointF(p.seconds, p.load);
    // The hidden view only holds the chart that frmBigPlot copies.
    QChartView* view = Chart::NewChartView(this, "chtLoadTime");
    view->hide();
    QChart* chart = view->chart();
    chart->setTitle("LOAD vs TIME");
    Chart::SetPoints(chart, "load", points, true);
    Chart::SetAxisTitles(chart, "time (s)", "load (N)");
    // The copy is made at construction, and exec blocks until the plot is closed; the view and its
    // chart are deleted after that.
    frmBigPlot plot(chart, this);
    plot.exec();
    delete view;
}
