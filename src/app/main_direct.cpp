/*
 * Starts the shared program as the BivaneDirect kind and returns its exit status.
 */
#include "app/AppMain.h"

int main(int argc, char** argv) {
    return RunProgram(ProgramKind::BivaneDirect, argc, argv);
}
