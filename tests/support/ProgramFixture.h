#pragma once
// A test with every seam replaced: scripted person, virtual clock, in-memory
// settings, recorded sounds, and a program end that can be caught. Program
// state starts fresh in each test.

#include <gtest/gtest.h>

#include "program/ProgramGlobals.h"
#include "sim/VirtualClock.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDoubles.h"

class TestServices {
public:
    TestServices();
    ~TestServices();
    ScriptedDialogs dialogs;
    VirtualClock clock;
    MemorySettings settings;
    TestPump pump{&clock};
    RecordingSound sound;
    TestProcessControl process;
};

class ProgramFixture : public ::testing::Test {
protected:
    // Fresh program state of the given type, the way start-up leaves it
    // before the parameters are loaded.
    void StartAs(ProgramKind kind);
    TestServices services;
    ScriptedDialogs& dialogs = services.dialogs;
    VirtualClock& clock = services.clock;
    MemorySettings& settings = services.settings;
    void SetUp() override { StartAs(ProgramKind::BivaneDirect); }
};
