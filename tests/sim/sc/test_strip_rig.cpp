// The strip and pullout apparatus: seeded stick-slip on the strip force, no
// force before the stripper or grip bites nor after the pull is through, a
// record spacing the operator sets, and every upload in the truth file.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "seams/ControllerCodec.h"
#include "sim/sc/ControllerModel.h"
#include "sim/sc/OperatorPanel.h"
#include "sim/sc/ScRig.h"
#include "sim/sc/UploadTruthLines.h"

using namespace ControllerCodec;

namespace {

QByteArray SendToStripRig(ControllerModel& m, const QByteArray& command) {
    const std::vector<QByteArray> replies = m.Receive(command + "\r");
    return replies.empty() ? QByteArray() : replies.front();
}

// The rig's load every `every` µm of a pull of `mm` from mounting.
std::vector<double> LoadTrace(RigMode mode, uint64_t seed, double mm, int every = 10) {
    ScRig rig(mode, seed);
    rig.MountSpecimen();
    std::vector<double> loads;
    for (int travel = 0; travel <= int(mm * 1000); travel += every) {
        loads.push_back(rig.Load());
        for (int i = 0; i < every; ++i) rig.Step(1);
    }
    return loads;
}

TEST(StripRig, TheStripForceSticksAndSlipsAsTheSeedSays) {
    const std::vector<double> trace = LoadTrace(RigMode::Strip, 5, 30);
    EXPECT_EQ(trace, LoadTrace(RigMode::Strip, 5, 30));
    EXPECT_NE(trace, LoadTrace(RigMode::Strip, 6, 30));
    // Past the first rise, the force builds up gently and falls back at once:
    // a sawtooth, not a smooth ripple.
    int slips = 0;
    double steepestRise = 0;
    for (size_t i = 200; i < 2500; ++i) {  // 2 to 25 mm
        const double change = (trace[i] - trace[i - 1]) / trace[i - 1];
        if (change < -0.01)
            ++slips;
        steepestRise = std::max(steepestRise, change);
    }
    EXPECT_GE(slips, 30);
    EXPECT_LE(slips, 120);
    EXPECT_LT(steepestRise, 0.005);
}

TEST(StripRig, BothPullsStartAndEndWithoutForce) {
    struct Case {
        RigMode mode;
        double length;  // mm of coating or embedded fiber
    } cases[] = {{RigMode::Strip, 25}, {RigMode::Pullout, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        const double leadIn = RigConstants().leadIn;
        ASSERT_GT(leadIn, 0);
        const std::vector<double> trace = LoadTrace(c.mode, 2, leadIn + c.length + 3);
        const size_t bites = size_t(leadIn * 100);  // 10 µm a sample
        for (size_t i = 0; i <= bites; ++i) EXPECT_EQ(trace[i], 0) << i;
        EXPECT_GT(trace[bites + 50], 1.5);  // half a millimetre after biting
        const size_t through = size_t((leadIn + c.length) * 100) + 1;
        for (size_t i = through; i < trace.size(); ++i) EXPECT_EQ(trace[i], 0) << i;
    }
}

// Pulls `steps` at 1000 steps/s with recording on and returns the "z" reply.
RecordCount PullAndCount(ControllerModel& m, int steps) {
    SendToStripRig(m, LoadSetupCommand(0, 32, 1024, 0x0FFA));
    SendToStripRig(m, MoveCommand(steps, 1000, 0, 0));
    m.Advance(steps / 1000.0 + 0.1);
    return DecodeRecordCount(StripBlanks(SendToStripRig(m, "z")).mid(1));
}

TEST(StripRig, RecordsAreSpacedAsConfiguredOrAsTheOperatorSets) {
    struct Case {
        const char* operatorLine;  // empty: the configuration's spacing
        int configured;
        int spacing;
        int records;
    } cases[] = {
        {"", 100, 100, 10},
        {"", 250, 250, 4},
        {"spacing 37", 100, 37, 27},
        {"spacing 0", 100, 0, 1000},  // one every millisecond the carriage moved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operatorLine + std::to_string(c.configured));
        ControllerConfig config = Config(RigMode::Strip);
        config.recordSpacing = c.configured;
        ControllerModel m(config);
        if (*c.operatorLine) {
            ASSERT_TRUE(OperatorCommand(m, c.operatorLine)
                            .contains("spacing=" + QByteArray::number(c.spacing)));
        }
        const RecordCount count = PullAndCount(m, 1000);
        EXPECT_EQ(count.spacing, c.spacing);
        ASSERT_EQ(count.loads, c.records);
        const std::vector<ForceRecord> records =
            DecodeForceRecords(SendToStripRig(m, "Z").mid(1), count.loads);
        for (const ForceRecord& r : records)
            EXPECT_EQ(r.increment, uint32_t(std::max(c.spacing, 1)));
    }
    ControllerModel m(Config(RigMode::Strip));
    for (const char* wrong : {"spacing", "spacing -1", "spacing 65536", "spacing x"})
        EXPECT_TRUE(OperatorCommand(m, wrong).startsWith("error: ")) << wrong;
    EXPECT_EQ(m.RecordSpacing(), ControllerModel::kRecordSpacing);
}

QStringList UploadTruthFileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

TEST(StripRig, EveryUploadGoesToTheTruthFileRecordByRecord) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ControllerConfig config = Config(RigMode::Strip, 4);
    config.truthFile = dir.filePath("truth.csv");
    ControllerModel m(config);
    const RecordCount count = PullAndCount(m, 30000);  // the whole strip and its tail
    ASSERT_EQ(count.loads, 300);
    const std::vector<ForceRecord> records =
        DecodeForceRecords(SendToStripRig(m, "Z").mid(1), count.loads);
    SendToStripRig(m, "Z");  // a second upload is a block of its own

    const QStringList lines = UploadTruthFileLines(config.truthFile);
    ASSERT_EQ(lines.size(), 2 * (1 + 300));
    EXPECT_EQ(lines[0], UploadTruthHeader());
    EXPECT_EQ(lines[301], UploadTruthHeader());
    EXPECT_EQ(lines.mid(1, 300), lines.mid(302, 300));
    int64_t steps = 0;
    double lag = 0;
    double previousTruth = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const QStringList f = lines[qsizetype(i) + 1].split(',');
        ASSERT_EQ(f.size(), 5);
        steps += records[i].increment;
        EXPECT_EQ(f[0].toInt(), int(i) + 1);
        EXPECT_EQ(f[1].toLongLong(), steps);
        EXPECT_DOUBLE_EQ(f[2].toDouble(), steps / 1000.0);
        EXPECT_EQ(f[4].toLongLong(), int64_t(records[i].loadSum));
        // The converter's view of the true force (35 au/N over 150 au),
        // averaged over the last 32 ms: it trails a rise or a slip a little,
        // and the end of the coating by 32 µm.
        const double truth = f[3].toDouble();
        const double seen = (records[i].loadSum / 32.0 - 150) / 35;
        if (std::abs(truth - previousTruth) < 0.5) {
            EXPECT_NEAR(seen, truth, 0.15);
            lag += truth - seen;
        }
        previousTruth = truth;
    }
    EXPECT_LT(std::abs(lag / 300), 0.02);
    // No force before the stripper bites (0.5 mm) nor once the coating is off.
    EXPECT_EQ(lines[1].split(',')[3].toDouble(), 0);
    EXPECT_EQ(lines[300].split(',')[3].toDouble(), 0);
    EXPECT_GT(lines[20].split(',')[3].toDouble(), 1.5);
}

}  // namespace
