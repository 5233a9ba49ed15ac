#include "app/ConsoleProcessControl.h"

#include "startup/Startup.h"

void ConsoleProcessControl::UnloadAllWindows() {
    if (!mainLoaded_)
        return;
    // Shut-down can be refused (the exit question answered No): then, as
    // with a main window that stays open, nothing ends here.
    if (ShutDown())
        Exit(ProgramExitStatus());
}
