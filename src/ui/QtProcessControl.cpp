#include "ui/QtProcessControl.h"

#include <unistd.h>
#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "seams/Services.h"

void QtProcessControl::UnloadAllWindows() {
    // Close the other windows first; the main window's close ends the process.
    QWidget* main = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("frmMain")) {
            main = window;
            continue;
        }
        if (window->isVisible())
            window->close();
    }
    if (main)
        main->close();
}

void QtProcessControl::Exit(int code) {
    if (Svc().settings)
        Svc().settings->Flush();
    std::fflush(stdout);
    std::fflush(stderr);
    // Files are closed after every operation and the settings are written, so
    // nothing is left to tidy; leave without running the event loop again.
    _exit(code);
}
