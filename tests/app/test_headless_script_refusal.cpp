// Which program types and apparatus run a script without windows: the bend
// testers always, a tension tester only on its simulated apparatus (nobody
// is there to mount a real one's fibers), the strip and pullout testers not
// yet.

#include <gtest/gtest.h>

#include "app/HeadlessAutoRun.h"

namespace {

struct ScriptRunCase {
    ProgramKind kind;
    bool simulate;
    const char* refusalStart;  // empty: the script runs
};

TEST(HeadlessScriptRefusalTest, OnlyTypesWhoseFibersNeedNoHandsRunAScript) {
    const ScriptRunCase cases[] = {
        {ProgramKind::BivaneDirect, false, ""},
        {ProgramKind::BivanePro, true, ""},
        {ProgramKind::Kortel, true, ""},
        {ProgramKind::Wendo, true, ""},
        {ProgramKind::Kortel, false, "A script on a real KORTEL needs someone to mount each fiber"},
        {ProgramKind::Wendo, false, "A script on a real WENDO needs someone to mount each fiber"},
        {ProgramKind::Mavek, true, ""},
        {ProgramKind::Draxo, true, ""},
        {ProgramKind::Mavek, false, "A script on a real MAVEK needs someone to mount each fiber"},
        {ProgramKind::Draxo, false, "A script on a real DRAXO needs someone to mount each fiber"},
        {ProgramKind::Quillo, true, "QUILLO has no scripted runs"},
    };
    for (const ScriptRunCase& c : cases) {
        const QString refusal = HeadlessScriptRefusal(c.kind, c.simulate);
        SCOPED_TRACE(ProgramTypeName(c.kind).toStdString() + (c.simulate ? " simulated" : " real"));
        if (*c.refusalStart == 0)
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.startsWith(c.refusalStart)) << refusal.toStdString();
    }
}

}  // namespace
