/*
 * Builds the modal zero-position dialog and routes its buttons, letter keys, Escape and window
 * close into the motion routines. Each command button runs one routine (RunToZero,
 * SetPositionByUser, CheckZero, AskGrooveDepth, or the groove-measuring window) and then calls
 * Changed. Changed forwards to onChanged when it is set, so the owner can redraw the position and
 * groove depth. Every way out goes through cmdCancel_Click: the Cancel button, the C key, Escape
 * through reject, and the close box through closeEvent. The dialog is accepted only when
 * AskToLeaveZeroWindow answers Leave.
 */
#include "ui/zero.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "program/ProgramGlobals.h"
#include "motion/ZeroPosition.h"
#include "ui/CommandButton.h"
#include "ui/GrooveDepth.h"
#include "startup/ProgramEnd.h"

zero::zero(QWidget* parent) : QDialog(parent) {
    setObjectName("zero");
    setWindowTitle("Zero position");
    setModal(true);
    // Column 0 holds the wrapping description and takes the extra width. The buttons stack in
    // column 1, rows 0 to 5, in the order they are added.
    auto* grid = new QGridLayout(this);
    lblRunToContact = new QLabel(RunToZeroDescription(), this);
    lblRunToContact->setObjectName("lblRunToContact");
    lblRunToContact->setWordWrap(true);
    cmdRunToZero =
        MakeCommandButton(this, "cmdRunToZero", RunToZeroCaption(), "Establish the zero position");
    cmdSetPosition = MakeCommandButton(this, "cmdSetPosition", "&Set position",
                                       "Type in the current position of the motor in steps");
    cmdCheck = MakeCommandButton(this, "cmdCheck", "Check &zero",
                                 "Run to faceplate contact to check the zero position");
    cmdGrooveDepth = MakeCommandButton(this, "cmdGrooveDepth", "&Groove depth",
                                       "Enter the combined depth of the faceplate grooves");
    cmdMeasureGrooves = MakeCommandButton(this, "cmdMeasureGrooves", "&Measure grooves...",
                                          "Measure the depths of faceplates with several grooves");
    // Prog.IsBendTest is read once, here, so the groove-measuring button's visibility is fixed for
    // the life of the dialog.
    cmdMeasureGrooves->setVisible(Prog.IsBendTest);
    cmdCancel = MakeCommandButton(this, "cmdCancel", "&Cancel", "Close this window");
    grid->addWidget(lblRunToContact, 0, 0);
    grid->addWidget(cmdRunToZero, 0, 1);
    grid->addWidget(cmdSetPosition, 1, 1);
    grid->addWidget(cmdCheck, 2, 1);
    grid->addWidget(cmdGrooveDepth, 3, 1);
    grid->addWidget(cmdMeasureGrooves, 4, 1);
    grid->addWidget(cmdCancel, 5, 1);
    grid->setColumnStretch(0, 1);
    connect(cmdRunToZero, &QPushButton::clicked, this, &zero::cmdRunToZero_Click);
    connect(cmdSetPosition, &QPushButton::clicked, this, &zero::cmdSetPosition_Click);
    connect(cmdCheck, &QPushButton::clicked, this, &zero::cmdCheck_Click);
    connect(cmdGrooveDepth, &QPushButton::clicked, this, &zero::cmdGrooveDepth_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &zero::cmdCancel_Click);
    connect(cmdMeasureGrooves, &QPushButton::clicked, this, &zero::cmdMeasureGrooves_Click);
    // As the default button, Run to zero is what Enter triggers.
    cmdRunToZero->setDefault(true);
    setMinimumWidth(480);
}

// Every command calls this, whether or not the routine changed anything, so onChanged must
// tolerate repeated calls.
void zero::Changed() {
    if (onChanged)
        onChanged();
}

void zero::cmdRunToZero_Click() {
    RunToZero();
    Changed();
}

void zero::cmdSetPosition_Click() {
    SetPositionByUser();
    Changed();
}

void zero::cmdCheck_Click() {
    CheckZero();
    Changed();
}

void zero::cmdGrooveDepth_Click() {
    AskGrooveDepth();
    Changed();
}

void zero::cmdMeasureGrooves_Click() {
    // The child window's own changes reach onChanged while it is still open. Changed runs once
    // more after exec returns, so the owner refreshes even when the child reported nothing.
    GrooveDepth window(this);
    window.onChanged = [this] { Changed(); };
    window.exec();
    Changed();
}

void zero::cmdCancel_Click() {
    // Leave accepts the dialog. QuitProgram hands over to EndProgram. TryAgain returns and leaves
    // the dialog open.
    switch (AskToLeaveZeroWindow()) {
        case ZeroWindowExit::Leave:
            accept();
            return;
        case ZeroWindowExit::QuitProgram:
            EndProgram(QString(), "PROGRAM ENDING");
        case ZeroWindowExit::TryAgain:
            return;
    }
}

void zero::keyPressEvent(QKeyEvent* event) {
    // key() ignores modifiers, so Shift+R also runs to zero. The groove commands have no letter of
    // their own here. Every other key goes to QDialog, whose Escape handling calls the overridden
    // reject.
    switch (event->key()) {
        case Qt::Key_R:
            cmdRunToZero_Click();
            return;
        case Qt::Key_S:
            cmdSetPosition_Click();
            return;
        case Qt::Key_Z:
            cmdCheck_Click();
            return;
        case Qt::Key_C:
            cmdCancel_Click();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

// Escape and the title bar's close go the way of Cancel.
void zero::reject() {
    cmdCancel_Click();
}

void zero::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open. Only the accept() inside cmdCancel_Click can close
    // it.
    event->ignore();
    cmdCancel_Click();
}
