/*
 * Starts the shared program as the BivanePro kind and returns its exit status.
 */
#include "app/AppMain.h"

int main(int argc, char** argv) {
    return RunProgram(ProgramKind::BivanePro, argc, argv);
}
