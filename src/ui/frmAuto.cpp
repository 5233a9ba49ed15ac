/*
 * Builds and runs the automatic-mode setup window, which holds manual loader buttons, a script
 * editor with read, save, check and run commands, loop counter and insert length boxes with step
 * arrows, loader check boxes and email notification settings. The controls write straight into the
 * shared Param globals, either when toggled or through a LeaveValidation check when a box is left.
 * Activate reloads every control from Param each time the program shows the window. The script is
 * kept in Param.AutoScript with CR LF line ends while the editor holds LF, so ShowScript and
 * ScriptText convert it each way. Run, Exit, the close box and Escape all pass through
 * ValidateEntries, and done then sends the insert length to the loader whatever the result.
 */
#include "ui/frmAuto.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include "auto/AutoModeState.h"
#include "auto/AutoScript.h"
#include "auto/Loader.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "params/NumberText.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "ui/CommandButton.h"
#include "ui/LeaveValidation.h"
#include "ui/SetupPanel.h"
#include "ui/frmEmailConfig.h"

namespace {

// Shared by Activate and LayoutForProgramType, so each showing puts this tip back in place of the
// one given to cmdStart when it is built.
const QString kRunToolTip =
    QStringLiteral("Start the automatic program control using the current script");

// Makes a named check box owned by parent; the default empty tip leaves the box without a tooltip.
QCheckBox* MakeCheck(QWidget* parent, const QString& name, const QString& caption,
                     const QString& toolTip = QString()) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setToolTip(toolTip);
    return box;
}

// The arrows step a counter box by one and check it as if it were left.
void StepBox(QLineEdit* box, int delta) {
    // The step is added to whatever value holds after IsNumeric reads the text; for example 4
    // stepped by -1 gives 3.
    double value = 0;
    IsNumeric(box->text(), &value);
    box->setText(NumberText(value + delta));
    // Each LeaveValidation child of the box is run, so the stepped value is checked just as
    // leaving the box would check it.
    for (LeaveValidation* check : box->findChildren<LeaveValidation*>()) check->Validate();
}

}  // namespace

// Builds the four group boxes into two columns: the manual and script groups on the left, with the
// script group taking the spare height, and the parameter and email groups on the right above a
// stretch.
frmAuto::frmAuto(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAuto");
    setWindowTitle("AUTOMATIC MODE SETUP");
    // Modal to the main window only, like the moving window: the simulated
    // apparatus's panel stays usable.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // Only the left column has stretch 1, so widening the window widens the script group and
    // leaves the right column at its natural width.
    columns->addLayout(left, 1);
    columns->addLayout(right);
    BuildManualFrame();
    BuildScriptFrame();
    BuildOptionFrame();
    BuildEmailFrame();
    left->addWidget(frmTest);
    left->addWidget(frmScript, 1);
    right->addWidget(frmOption);
    right->addWidget(Frame1);
    right->addStretch(1);
}

frmAuto::~frmAuto() {
    // A box losing the focus as the window is taken down checks nothing.
    qDeleteAll(findChildren<LeaveValidation*>());
}

void frmAuto::BuildScriptFrame() {
    frmScript = new QGroupBox("Control Script:", this);
    frmScript->setObjectName("frmScript");
    auto* layout = new QVBoxLayout(frmScript);
    // The list lies exactly over the text box; the one in front is shown.
    scriptStack = new QStackedWidget(frmScript);
    // The editor is added to the stack first and is index 0, so it is in front until
    // CheckScriptShown brings the list forward.
    txtScript = new QPlainTextEdit(scriptStack);
    txtScript->setObjectName("txtScript");
    txtScript->setToolTip("Automatic mode script");
    // With wrapping off, each script line stays on one row, as it appears in the list.
    txtScript->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The filter lets eventFilter catch the editor losing the focus and copy its text into
    // Param.AutoScript.
    txtScript->installEventFilter(this);
    lstScript = new QListWidget(scriptStack);
    lstScript->setObjectName("lstScript");
    scriptStack->addWidget(txtScript);
    scriptStack->addWidget(lstScript);
    layout->addWidget(scriptStack, 1);

    auto* buttons = new QHBoxLayout;
    cmdOpen = MakeCommandButton(frmScript, "cmdOpen", "Rea&d script", "Read a script file");
    cmdSave = MakeCommandButton(frmScript, "cmdSave", "&Save script", "Save script to file");
    cmdCheck = MakeCommandButton(frmScript, "cmdCheck", "&Check script",
                                 "Check the script does not contain any errors");
    cmdStart = MakeCommandButton(frmScript, "cmdStart", "&Run script",
                                 "Start the automatic loader using the current script");
    cmdCancel = MakeCommandButton(frmScript, "cmdCancel", "&Exit", "Exit this window");
    for (QPushButton* button : {cmdOpen, cmdSave, cmdCheck, cmdStart, cmdCancel})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(cmdOpen, &QPushButton::clicked, this, &frmAuto::cmdOpen_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmAuto::cmdSave_Click);
    connect(cmdCheck, &QPushButton::clicked, this, &frmAuto::cmdCheck_Click);
    connect(cmdStart, &QPushButton::clicked, this, &frmAuto::cmdStart_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAuto::cmdCancel_Click);
    // The proof tester has no run of its own to script.
    cmdStart->setEnabled(!Prog.LoadCellType || IsSingleFiberPullKind(Prog.kind));
}

QLineEdit* frmAuto::AddParameterBox(QWidget* frame, const QString& name, const QString& key,
                                    const QString& label, const QString& toolTip, int row) {
    // The frame must already have a QGridLayout, because this cast is not checked.
    auto* grid = static_cast<QGridLayout*>(frame->layout());
    auto* box = new QLineEdit(frame);
    box->setObjectName(name);
    box->setToolTip(toolTip);
    grid->addWidget(new QLabel(label, frame), row, 0);
    grid->addWidget(box, row, 1);
    auto* check = new LeaveValidation(box, [key](QString& text) {
        // These are settings of the loader's runs, which the load-cell
        // testers' catalogue does not hold; their counters are checked as
        // the window is left.
        if (Prog.LoadCellType)
            return false;
        // When profValidate returns true, the lambda returns true as well. Otherwise an insert
        // length is also passed to the loader through LoaderSetInsert with Param.InsertLength
        // before false is returned.
        if (profValidate(key, text))
            return true;
        if (key == QStringLiteral("InsertLength"))
            LoaderSetInsert(Param.InsertLength);
        return false;
    });
    // Pressing Enter runs the same check as leaving the box.
    connect(box, &QLineEdit::returnPressed, check, [check] { check->Validate(); });
    return box;
}

void frmAuto::BuildOptionFrame() {
    frmOption = new QGroupBox("Parameters", this);
    frmOption->setObjectName("frmOption");
    auto* grid = new QGridLayout(frmOption);
    txtAutoLoopCount = AddParameterBox(frmOption, "txtAutoLoopCount", "AutoLoopCount", "Loop count",
                                       "Count of the next loop", 0);
    txtAutoIndex = AddParameterBox(frmOption, "txtAutoIndex", "AutoIndex", "Loop index",
                                   "Index of next break within next loop", 1);
    txtInsertLength =
        AddParameterBox(frmOption, "txtInsertLength", "InsertLength", "Insert length",
                        "Measure of length of fiber to be inserted into loader (InsertLength)", 2);
    // The arrows sit in column 2 beside the loop count and loop index boxes. The insert length box
    // on row 2 has no arrows.
    UpDown1 = new UpDown("UpDown1", frmOption);
    UpDown2 = new UpDown("UpDown2", frmOption);
    grid->addWidget(UpDown1, 0, 2);
    grid->addWidget(UpDown2, 1, 2);
    connect(UpDown1, &UpDown::Stepped, this, [this](int d) { StepBox(txtAutoLoopCount, d); });
    connect(UpDown2, &UpDown::Stepped, this, [this](int d) { StepBox(txtAutoIndex, d); });

    chkWideLoader = MakeCheck(frmOption, "chkWideLoader", "Wide loader");
    chkExtraWideLoader = MakeCheck(frmOption, "chkExtraWideLoader", "Extra wide loader");
    chkLoaderAttached =
        MakeCheck(frmOption, "chkLoaderAttached", "Loader is attached", "NOT YET IMPLEMENTED");
    grid->addWidget(chkWideLoader, 3, 0, 1, 3);
    grid->addWidget(chkExtraWideLoader, 4, 0, 1, 3);
    grid->addWidget(chkLoaderAttached, 5, 0, 1, 3);
    // Extra wide is offered only while wide is on. Turning wide off leaves Param.ExtraWideLoader
    // as it was.
    connect(chkWideLoader, &QCheckBox::toggled, this, [this](bool on) {
        Param.WideLoader = on;
        chkExtraWideLoader->setEnabled(on);
    });
    connect(chkExtraWideLoader, &QCheckBox::toggled, this,
            [](bool on) { Param.ExtraWideLoader = on; });
    // Clearing the box shows the message and ticks it again, so Param.LoaderAttached ends true on
    // every click. The handler uses clicked, which only user clicks emit, so the setChecked calls
    // here and in LoadAutoControls do not come back to it.
    connect(chkLoaderAttached, &QCheckBox::clicked, this, [this](bool on) {
        if (!on) {
            MsgBox(
                "This feature is not implemented - the Automatic Loader must be attached to use "
                "automatoc mode.",
                Mb::Critical);
            chkLoaderAttached->setChecked(true);
        }
        Param.LoaderAttached = chkLoaderAttached->isChecked();
    });
}

void frmAuto::BuildEmailFrame() {
    Frame1 = new QGroupBox("Email Notifications", this);
    Frame1->setObjectName("Frame1");
    auto* grid = new QGridLayout(Frame1);
    chkEmailSend = MakeCheck(Frame1, "chkEmailSend", "Send notifications",
                             "Send email when finished and on errors");
    grid->addWidget(chkEmailSend, 0, 0, 1, 3);
    // Row 1 holds the send-every box and its arrows. Both are enabled only while sending is on.
    txtEmailSendEvery = AddParameterBox(Frame1, "txtEmailSendEvery", "EmailSendEvery",
                                        "Send after this many breaks",
                                        "Send staus email after this many breaks", 1);
    UpDown3 = new UpDown("UpDown3", Frame1);
    grid->addWidget(UpDown3, 1, 2);
    connect(UpDown3, &UpDown::Stepped, this, [this](int d) { StepBox(txtEmailSendEvery, d); });
    cmdEmailSetup = MakeCommandButton(Frame1, "cmdEmailSetup", "E&mail config", "Configure email");
    grid->addWidget(cmdEmailSetup, 2, 0, 1, 3);
    connect(cmdEmailSetup, &QPushButton::clicked, this, [this] {
        // The config window is modal and is built and destroyed within this click.
        frmEmailConfig window(this);
        window.exec();
    });
    connect(chkEmailSend, &QCheckBox::toggled, this, [this](bool on) {
        Param.EmailSend = on;
        txtEmailSendEvery->setEnabled(on);
        UpDown3->setEnabled(on);
    });
}

void frmAuto::BuildManualFrame() {
    frmTest = new QGroupBox("Manual Control", this);
    frmTest->setObjectName("frmTest");
    auto* row = new QHBoxLayout(frmTest);
    cmdInsert = MakeCommandButton(frmTest, "cmdInsert", "Insert",
                                  "Insert a fiber into the faceplates using the Automatic Loader");
    cmdSlacken = MakeCommandButton(frmTest, "cmdSlacken", "Slacken",
                                   "Slacken the fiber in the Automatic Loader to avoid the fiber "
                                   "dragging on the faceplate while the fiber is broken");
    cmdDiscard = MakeCommandButton(frmTest, "cmdDiscard", "Discard",
                                   "Withdraw the broken fiber from the faceplates and discard the "
                                   "broken end");
    for (QPushButton* button : {cmdInsert, cmdSlacken, cmdDiscard}) row->addWidget(button);
    connect(cmdInsert, &QPushButton::clicked, this, &frmAuto::cmdInsert_Click);
    connect(cmdSlacken, &QPushButton::clicked, this, &frmAuto::cmdSlacken_Click);
    connect(cmdDiscard, &QPushButton::clicked, this, &frmAuto::cmdDiscard_Click);
}

void frmAuto::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show that the program asks for reloads the controls. A spontaneous show from the
    // window system keeps the edits in progress.
    if (!event->spontaneous())
        Activate();
}

void frmAuto::Activate() {
    LayoutForProgramType();
    // LoaderAttached is forced true before the controls are loaded, so the box always shows ticked
    // on activation.
    Param.LoaderAttached = true;
    LoadAutoControls();
    // A stored file name made of a quoted blank is treated as no file.
    if (Param.AutoFileName == QStringLiteral("\" \""))
        Param.AutoFileName.clear();
    AutoScripts.SavedScript = Param.AutoScript;
    cmdStart->setToolTip(kRunToolTip);
    // Each showing starts with the editor in front of the list.
    scriptStack->setCurrentWidget(txtScript);
    SetSectionName();
}

// The load-cell testers have no loader: the script takes the manual
// buttons' place and the window is shorter by as much.
void frmAuto::LayoutForProgramType() {
    if (!Prog.LoadCellType)
        return;
    frmTest->hide();
    frmScript->setToolTip("Edit and run a script for automatic program control");
    cmdStart->setToolTip(kRunToolTip);
    adjustSize();
}

void frmAuto::LoadAutoControls() {
    const Parameters& p = Param;
    txtInsertLength->setText(FloatText(p.InsertLength));
    txtAutoLoopCount->setText(QString::number(p.AutoLoopCount));
    txtAutoIndex->setText(QString::number(p.AutoIndex));
    // setChecked can fire the toggled handlers, which only write back the value just read from
    // Param.
    chkWideLoader->setChecked(p.WideLoader);
    chkExtraWideLoader->setChecked(p.ExtraWideLoader);
    chkExtraWideLoader->setEnabled(p.WideLoader);
    chkLoaderAttached->setChecked(p.LoaderAttached);
    chkEmailSend->setChecked(p.EmailSend);
    txtEmailSendEvery->setText(QString::number(p.EmailSendEvery));
    // setChecked emits toggled only when the state changes, so these enabled states are set here
    // directly as well.
    txtEmailSendEvery->setEnabled(p.EmailSend);
    UpDown3->setEnabled(p.EmailSend);
    ShowScript();
}

void frmAuto::ShowScript() {
    // The text box keeps its lines apart by itself; the script's CR LF
    // comes back in ScriptText.
    QString text = Param.AutoScript;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtScript->setPlainText(text);
}

QString frmAuto::ScriptText() const {
    QString text = txtScript->toPlainText();
    // For example, "a\nb" becomes "a\r\nb", the form in which Param.AutoScript is kept.
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

// Leaving the script box takes its text, with an empty line kept as a line
// of one blank.
void frmAuto::TakeScriptText() {
    // The comparison is made on CR LF text, so line ends alone never cause a refresh. The editor
    // is redrawn only when WithBlankLines changed the script.
    Param.AutoScript = WithBlankLines(ScriptText());
    if (Param.AutoScript != ScriptText())
        ShowScript();
}

bool frmAuto::eventFilter(QObject* watched, QEvent* event) {
    // Only the editor losing the focus is acted on, and the event is then passed on unchanged.
    if (watched == txtScript && event->type() == QEvent::FocusOut)
        TakeScriptText();
    return QDialog::eventFilter(watched, event);
}

void frmAuto::FocusEntry(AutoEntry entry) {
    // Any entry other than LoopCount or Index, None included, sends the focus to the email box.
    QLineEdit* box = entry == AutoEntry::LoopCount ? txtAutoLoopCount
                     : entry == AutoEntry::Index   ? txtAutoIndex
                                                   : txtEmailSendEvery;
    box->setFocus(Qt::OtherFocusReason);
}

bool frmAuto::ValidateEntries() {
    // ValidateAutoEntries may rewrite the email count through `every`, and the box is updated only
    // when its text changed.
    QString every = txtEmailSendEvery->text();
    const AutoEntry refused =
        ValidateAutoEntries(txtAutoLoopCount->text(), txtAutoIndex->text(), every);
    if (every != txtEmailSendEvery->text())
        txtEmailSendEvery->setText(every);
    if (refused == AutoEntry::None)
        return true;
    // The refused entry gets the focus, and false tells the caller to stop.
    FocusEntry(refused);
    return false;
}

void frmAuto::SelectScriptLine(int index) {
    const QTextBlock block = txtScript->document()->findBlockByNumber(index);
    QTextCursor cursor(block);
    // The selection runs from the start of the line for the length of its trimmed text. For
    // example, "STOP  " selects "STOP" and leaves the trailing blanks out.
    cursor.setPosition(block.position() + block.text().trimmed().size(), QTextCursor::KeepAnchor);
    txtScript->setTextCursor(cursor);
}

// Shows the script in the list while CheckScript steps through it. The callback highlights each
// line and lets events run so the list repaints. The editor then comes back to the front, and if a
// line failed it gets the focus with that line selected. Returns whether the check passed.
bool frmAuto::CheckScriptShown(bool showMessages) {
    const QString script = ScriptText();
    lstScript->clear();
    lstScript->addItems(ScriptLines(script));
    scriptStack->setCurrentWidget(lstScript);
    const ScriptCheck check = CheckScript(script, showMessages, [this](int line) {
        lstScript->setCurrentRow(line);
        DoEvents();
    });
    scriptStack->setCurrentWidget(txtScript);
    if (check.failedLine >= 0) {
        txtScript->setFocus(Qt::OtherFocusReason);
        SelectScriptLine(check.failedLine);
    }
    return check.ok;
}

void frmAuto::cmdCheck_Click() {
    CheckScriptShown(true);
}

void frmAuto::cmdOpen_Click() {
    // ReadScript is given the editor's current text, and the controls are reloaded from Param only
    // when it succeeds.
    if (!ReadScript(ScriptText()))
        return;
    LoadAutoControls();
}

void frmAuto::cmdSave_Click() {
    // The editor text is taken first, so the latest edits are saved even while the editor still
    // has the focus.
    TakeScriptText();
    SaveScript();
}

void frmAuto::cmdStart_Click() {
    if (!ValidateEntries())
        return;
    // Confirmation comes after validation. The counter boxes are then rewritten from Param before
    // the script is checked, and only a passing check starts the run.
    if (!ConfirmCounters())
        return;
    txtAutoLoopCount->setText(QString::number(Param.AutoLoopCount));
    txtAutoIndex->setText(QString::number(Param.AutoIndex));
    if (!CheckScriptShown(false))
        return;
    // The email count is reset and the mode is marked running before the window is accepted.
    AutoMode.EmailSinceLast = 0;
    AutoMode.AutoModeRunning = true;
    QDialog::accept();
}

void frmAuto::cmdCancel_Click() {
    if (!ValidateEntries())
        return;
    AutoMode.AutoModeRunning = false;
    // The script is taken before OfferSaveOnExit runs. Refused entries return early and keep the
    // window open.
    TakeScriptText();
    OfferSaveOnExit();
    QDialog::reject();
}

// The window's close box and Escape leave it as Exit does.
void frmAuto::reject() {
    // cmdCancel_Click calls QDialog::reject directly, so this override does not call itself again.
    cmdCancel_Click();
}

void frmAuto::done(int result) {
    double length = 0;
    // Every close reads the insert length box. Text that is not a number leaves Param.InsertLength
    // as it was, and the loader is set from Param either way.
    if (IsNumeric(txtInsertLength->text(), &length))
        Param.InsertLength = static_cast<float>(length);
    LoaderSetInsert(Param.InsertLength);
    Param.LoaderAttached = chkLoaderAttached->isChecked();
    QDialog::done(result);
}

// The loader moves only while automatic mode counts as running; the
// buttons run one operation to its end and release both motors.
void frmAuto::ManualLoaderAction(void (*operation)()) {
    AutoMode.AutoModeRunning = true;
    // The operation runs to completion before the flag is cleared and both motors are released.
    operation();
    AutoMode.AutoModeRunning = false;
    LoaderReleaseBoth();
}

void frmAuto::cmdInsert_Click() {
    double length = 0;
    // Reads the box the same way done does, so an edit that has not been validated yet is still
    // used for this feed.
    if (IsNumeric(txtInsertLength->text(), &length))
        Param.InsertLength = static_cast<float>(length);
    LoaderSetInsert(Param.InsertLength);
    ManualLoaderAction(&LoaderFeed);
}

void frmAuto::cmdSlacken_Click() {
    ManualLoaderAction(&LoaderSlacken);
}

void frmAuto::cmdDiscard_Click() {
    ManualLoaderAction(&LoaderWithdraw);
}
