#pragma once
// The automatic fiber loader's sequences: it feeds a fresh length of fiber
// between the faceplates before each break and clears the broken pieces
// afterwards, stepping its two motors through the loader port of the drive
// (hw/LoaderPort.h).
//
// Every operation runs on the user-interface thread and returns when the
// motion is complete; the waits between steps let window events run, so a
// Stop button can clear AutoMode.AutoModeRunning and end a move before its
// next step.

#include <QString>

#include "hw/LoaderPort.h"

// Where the composite operations show what they are doing (panel 2 of the
// main window's status bar). Without one attached the text is only kept.
class LoaderStatusView {
public:
    virtual ~LoaderStatusView() = default;
    virtual void ShowLoaderStatus(const QString& text) = 0;
};

struct LoaderGlobals {
    float InsertLength = 0;    // mm
    float WithdrawLength = 0;  // mm
    // The status text last shown (empty between operations).
    QString StatusText;
    LoaderStatusView* View = nullptr;
};
extern LoaderGlobals Loader;

// The fixed lengths (mm) of the loader's width option.
struct LoaderLengths {
    float feed;
    float discard;
    float withdrawAllowance;
    float tension;
};
// From the stored WideLoader and ExtraWideLoader (the latter counts only
// together with the former).
LoaderLengths LoaderWidthLengths();

// Moves the masked motors together by whole steps of `length` mm, one step
// per period; ends before a step when automatic mode is no longer running.
// Leaves the coils energised.
void LoaderMove(float length, int mask);
// Takes the insert length (reporting one outside 20-300 mm, but using it)
// and derives the withdraw length.
void LoaderSetInsert(float length);
// The same lengths from the stored InsertLength, without a message: the
// loader starts with the insert length the user last set.
void LoaderTakeStoredInsert();

// The composite operations.
void LoaderFeed();
void LoaderSlacken();
void LoaderWithdraw();

// Runs one of the operations above from a service button: the loader moves
// only while automatic mode counts as running, so it does for the length of
// the operation; both motors are released afterwards.
void LoaderManualAction(void (*operation)());

// The loader's timing check: one roller turn of the motors in `mask`, its
// steps spread evenly over `seconds` (at least a millisecond a step),
// released afterwards. Returns the seconds it took by the precision timer.
inline constexpr int kLoaderStepsPerTurn = 100;
double LoaderTimeTurn(double seconds, int mask);
// "Done: " + the seconds + " s".
QString LoaderTimingText(double seconds);
