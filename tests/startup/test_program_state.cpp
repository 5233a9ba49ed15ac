#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "startup/ProgramState.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "params/Parameters.h"

namespace {

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

// Every module keeps its state in one program-wide struct. A struct that the
// reset forgets would carry one test's state into the next (and a restarted
// run's into the new one), so each declared one must be reset.
TEST(ProgramState, EveryProgramWideStateStructIsReset) {
    const QString src = QStringLiteral(KORVANE_SOURCE_DIR "/src");
    const QString reset = ReadText(src + "/startup/ProgramState.cpp");
    ASSERT_FALSE(reset.isEmpty());
    const QRegularExpression declaration(QStringLiteral(R"(^extern\s+(\w+)\s+(\w+)\s*;)"),
                                         QRegularExpression::MultilineOption);
    int found = 0;
    QDirIterator it(src, {"*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString header = it.next();
        auto matches = declaration.globalMatch(ReadText(header));
        while (matches.hasNext()) {
            const auto m = matches.next();
            ++found;
            const QString assignment = m.captured(2) + " = " + m.captured(1) + "{}";
            EXPECT_TRUE(reset.contains(assignment))
                << qPrintable(header) << ": " << qPrintable(m.captured(0))
                << " is not reset by ResetProgramState";
        }
    }
    EXPECT_GT(found, 0) << "no state struct found under " << qPrintable(src);
}

TEST(ProgramState, ResetReturnsTheMotorAndPortStateToTheirStart) {
    Motor.MotorPosition = 1234;
    Motor.BreaksCounted = 3;
    ParPort.IdleByte = 0x08;
    Param.LPTnum = 2;
    ResetProgramState();
    EXPECT_EQ(Motor.MotorPosition, 0);
    EXPECT_EQ(Motor.BreaksCounted, 0);
    EXPECT_EQ(Motor.ActiveDrive, nullptr);
    EXPECT_EQ(ParPort.IdleByte, 0);
    EXPECT_EQ(Param.LPTnum, Parameters{}.LPTnum);
}
