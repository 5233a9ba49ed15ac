/*
 * Points the shared services at the fixture's doubles for one test's life; StartAs resets program
 * state, then fixes the program type.
 */
#include "support/ProgramFixture.h"

#include "startup/FixProgramType.h"
#include "startup/ProgramState.h"
#include "seams/Services.h"

TestServices::TestServices() {
    Services& s = Svc();
    s.dialogs = &dialogs;
    s.pump = &pump;
    s.clock = &clock;
    s.settings = &settings;
    s.sound = &sound;
    s.process = &process;
}

TestServices::~TestServices() {
    // No pointer to the destroyed doubles is left behind for the next test.
    Svc() = Services{};
}

void ProgramFixture::StartAs(ProgramKind kind) {
    ResetProgramState();
    FixProgramType(kind);
}
