#include "app/HeadlessAppWindows.h"

#include "app/ConsoleProcessControl.h"
#include "auto/Loader.h"
#include "data/DataGlobals.h"
#include "data/OpenDataFile.h"
#include "hw/direct/ParallelPort.h"
#include "motion/Motion.h"
#include "motion/ZeroPosition.h"
#include "startup/ApparatusConnection.h"

HeadlessAppWindows::~HeadlessAppWindows() {
    if (Data.Windows == &dataWindows_)
        Data.Windows = nullptr;
    if (Motion.Repeat == &soundRepeat_)
        Motion.Repeat = nullptr;
}

void HeadlessAppWindows::LoadMainWindow() {
    Data.Windows = &dataWindows_;
    // Moves and the loader run without a window to draw: on virtual time
    // that drawing would be most of the work.
    Motion.View = nullptr;
    Loader.View = nullptr;
    Motion.Repeat = &soundRepeat_;
    process_.MainLoaded();
}

void HeadlessAppWindows::OpenDataFileCommand() {
    ::OpenDataFileCommand();
}

void HeadlessAppWindows::ShowZeroWindow() {
    // Start-up ends the program when this leaves no zero.
    RunToZero();
}

// The hardware window's default: the first printer port of its list.
void HeadlessAppWindows::ShowHardwareWindow() {
    for (int n = 1; n <= 10; ++n) {
        if (ParPort.LPTBase[n] == 0)
            continue;
        ChoosePrinterPort(n);
        qInfo("Printer port LPT%d chosen", n);
        return;
    }
}
