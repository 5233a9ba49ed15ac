// The System Controller's rig and the direct-drive rig share one fiber
// model: the same fiber, bent alike, has the same strength and lasts as long.
// The tensile rig as a servo meets it: repeatable specimens, a truth file that
// agrees with the physics, grips that seat and slip.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>

#include "seams/ControllerCodec.h"
#include "sim/BendRig.h"
#include "sim/BreakTruthFile.h"
#include "sim/VirtualClock.h"
#include "sim/sc/ControllerModel.h"
#include "sim/sc/OperatorPanel.h"
#include "sim/sc/ScRig.h"
#include "sim/sc/TensileTruthLine.h"

namespace {

TEST(OneFiberModel, AFiberBentAlikeLastsAsLongOnEitherApparatus) {
    const RigConstants constants;
    for (const double separation : {3500.0, 4000.0, 4800.0}) {
        SCOPED_TRACE(separation);
        ScRig controllerRig(RigMode::Bend, 7, constants);
        controllerRig.SetTruePosition(int64_t(separation));
        controllerRig.LoadFibers(3);

        VirtualClock clock(1000000000, 0);  // reading the clock lets no time pass
        BendRigConfig config;
        config.fiber = constants.fiber;
        config.micronsPerStep = constants.micronsPerStep;
        config.startPosition = config.contactPosition + int32_t(separation);
        config.seed = 7;
        BendRig directRig(clock, config);
        for (int i = 0; i < 3; ++i) directRig.InsertFiber();

        EXPECT_DOUBLE_EQ(directRig.Stress(), controllerRig.BendStress());
        const double lifetime = controllerRig.TimeToNextBreak();
        ASSERT_TRUE(std::isfinite(lifetime));
        EXPECT_NEAR(directRig.Fibers().TimeToNextBreak(directRig.Stress()), lifetime,
                    1e-9 * lifetime);
        // And it does break then on the controller's rig.
        EXPECT_EQ(controllerRig.Advance(lifetime * 0.999, 0), 0);
        EXPECT_EQ(controllerRig.Advance(lifetime * 0.002, 1), 1);
    }
}


void Command(ControllerModel& m, const QByteArray& command) {
    m.Receive(command + "\r");
}

ControllerConfig TensileConfig(uint64_t seed) {
    ControllerConfig config = Config(RigMode::Tensile, seed);
    config.stepClock = 0;  // exact rates unless a test asks for the timer
    config.speedFactorDelay = 0;
    return config;
}

// Pulls at `rate` steps/s until the specimen breaks (at most `seconds`);
// true when it did.
bool PullToBreak(ControllerModel& m, double rate, double seconds = 200) {
    Command(m, "S0000");
    Command(m, ControllerCodec::MoveCommand(240000, rate, 0, 0));
    for (double t = 0; t < seconds; t += 0.1) {
        m.Advance(0.1);
        if (!m.Rig().TensileBreaks().empty())
            return true;
    }
    return false;
}

QStringList TruthLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

double GlassArea(const RigConstants& k) {
    const double radius = k.fiber.fiberDiameter / 2000;
    return std::numbers::pi * radius * radius;
}

TEST(TensileRig, TheSameSeedGivesTheSameBreakAndAnotherSeedAnother) {
    ControllerModel first(TensileConfig(21));
    ControllerModel again(TensileConfig(21));
    ControllerModel other(TensileConfig(22));
    ASSERT_TRUE(PullToBreak(first, 2000));
    ASSERT_TRUE(PullToBreak(again, 2000));
    ASSERT_TRUE(PullToBreak(other, 2000));
    const TensileBreak& a = first.Rig().TensileBreaks().front();
    const TensileBreak& b = again.Rig().TensileBreaks().front();
    EXPECT_EQ(TensileTruthLine(a), TensileTruthLine(b));
    EXPECT_EQ(a.truePosition, b.truePosition);
    EXPECT_NE(a.inertStrength, other.Rig().TensileBreaks().front().inertStrength);
}

TEST(TensileRig, TheTruthLineAgreesWithThePhysicsOfTheBreak) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ControllerConfig config = TensileConfig(5);
    config.truthFile = dir.filePath("truth.csv");
    config.rig.tensile.gaugeLength = 300;
    config.rig.tensile.coatingEA = 150;
    config.rig.tensile.slack = 2;
    ControllerModel m(config);
    const int32_t start = int32_t(m.Rig().TruePosition());
    ASSERT_TRUE(PullToBreak(m, 2500));

    const QStringList lines = TruthLines(config.truthFile);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], TensileTruthHeader());
    const QStringList f = lines[1].split(',');
    ASSERT_EQ(f.size(), 10);
    const double total = f[1].toDouble(), glass = f[2].toDouble(), stress = f[3].toDouble();
    const double strain = f[4].toDouble(), inert = f[5].toDouble(), moveSeconds = f[6].toDouble();
    const double extension = f[7].toDouble();
    const int truePosition = f[8].toInt();
    const RigConstants& k = m.Rig().Constants();

    EXPECT_EQ(f[0], "1");
    EXPECT_NEAR(stress, glass / GlassArea(k), 0.01);
    EXPECT_NEAR(strain, extension / 300000, 1e-8);
    EXPECT_NEAR(stress, 1000 * k.fiber.modulusGPa * strain * (1 + k.modulusATension * strain),
                0.01);
    EXPECT_NEAR(total - glass, 150 * strain, 1e-4);
    // Stress corrosion: a fiber pulled in seconds breaks below its inert strength.
    EXPECT_LT(stress, inert);
    // The carriage took up the slack, the fiber's stretch and the load train's.
    const double travel = truePosition - start;
    EXPECT_NEAR(travel, 2000 + extension + k.compliance * total, 1.5);
    EXPECT_NEAR(moveSeconds, travel / 2500, 0.002);
}

TEST(TensileRig, TheControllersBendRigWritesTheDirectRigsTruthLines) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ControllerConfig config = Config(RigMode::Bend, 3);
    config.truthFile = dir.filePath("truth.csv");
    ControllerModel m(config);
    m.Rig().SetTruePosition(3500);
    m.Rig().LoadFibers(2);
    for (double wait = 1; m.Rig().UnbrokenFibers() > 0 && wait < 1e12; wait *= 2) m.Advance(wait);

    const QStringList lines = TruthLines(config.truthFile);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], BreakTruthFile::HeaderLine());
    for (const QString& line : lines.mid(1)) {
        const QStringList f = line.split(',');
        ASSERT_EQ(f.size(), 7);
        EXPECT_EQ(f[0], "1");  // the first load
        EXPECT_NEAR(f[3].toDouble(), 3500, 1e-6);
        EXPECT_NEAR(f[4].toDouble(), BendStress(m.Rig().Constants().fiber, 3500), 0.001);
        EXPECT_EQ(f[5], "3500");
    }
}

// The load after `travel` µm of carriage travel from mounting.
double LoadAfter(ScRig& rig, int travel) {
    for (int i = 0; i < travel; ++i) rig.Step(1);
    return rig.Load();
}

TEST(TensileRig, SeatingGripsMakeTheLoadClimbSoftlyThenStiffen) {
    RigConstants seating;
    seating.tensile.seatTravel = 1000;
    seating.tensile.seatLoad = 1;
    ScRig ideal(RigMode::Tensile, 4);
    ScRig seated(RigMode::Tensile, 4, seating);
    ideal.MountSpecimen();
    seated.MountSpecimen();
    // The first 400 µm: the ideal rig climbs at once, the seating grips
    // take up much of the travel themselves.
    const double idealEarly = LoadAfter(ideal, 400);
    const double seatedEarly = LoadAfter(seated, 400);
    EXPECT_GT(idealEarly, 0.5);
    EXPECT_LT(seatedEarly, 0.5 * idealEarly);
    // Well loaded, the seated grips are as stiff as ideal ones: the same
    // climb per millimetre at the same load, only later in the travel.
    LoadAfter(seated, 15000);
    LoadAfter(ideal, 15000 - 1000);
    EXPECT_GT(seated.Load(), 15);
    EXPECT_NEAR(seated.Load(), ideal.Load(), 0.05);  // the seating travel, and no more
    while (ideal.Load() < seated.Load()) ideal.Step(1);
    const double idealBefore = ideal.Load(), seatedBefore = seated.Load();
    const double idealSlope = LoadAfter(ideal, 1000) - idealBefore;
    const double seatedSlope = LoadAfter(seated, 1000) - seatedBefore;
    EXPECT_NEAR(seatedSlope, idealSlope, 0.002 * idealSlope);
}

TEST(TensileRig, SlippingGripsHoldOrDropTheLoadWithoutABreak) {
    struct Case {
        double drop;
        double holdsAt;  // the load the grips hold again at, N
    } cases[] = {{0, 20}, {0.3, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop);
        RigConstants k;
        k.tensile.slipLoad = 20;
        k.tensile.slipTravel = 5000;
        k.tensile.slipDrop = c.drop;
        ScRig rig(RigMode::Tensile, 9, k);
        rig.MountSpecimen();
        for (int i = 0; i < 40000 && rig.GripSlip() == 0; ++i) rig.Step(1);
        double highest = 0, lowest = 1e9;
        for (int i = 0; i < 600; ++i) {
            EXPECT_EQ(rig.Advance(0.001, i * 0.001), 0);
            highest = std::max(highest, rig.Load());
            lowest = std::min(lowest, rig.Load());
            rig.Step(1);
        }
        EXPECT_LE(highest, 20 + 1e-6);
        EXPECT_NEAR(lowest, c.holdsAt, 0.01);
        EXPECT_GT(rig.GripSlip(), 500);
        EXPECT_TRUE(rig.SpecimenReady());
        // Its slide used up, the grip holds and the load climbs again.
        LoadAfter(rig, 12000);
        EXPECT_DOUBLE_EQ(rig.GripSlip(), 5000);
        EXPECT_GT(rig.Load(), 25);
        EXPECT_TRUE(rig.SpecimenReady());
        EXPECT_TRUE(rig.TensileBreaks().empty());
    }
}

TEST(TensileRig, OperatorLinesSetUpTheNextSpecimen) {
    ControllerModel m(TensileConfig(8));
    for (const char* line :
         {"gauge 250", "coating 120", "slack 1.5", "seat 100 2", "slip 30 50 0.1", "strength 2500"})
        ASSERT_TRUE(OperatorCommand(m, line).startsWith("ok ")) << line;
    // The specimen already up keeps its set-up; the next one takes the new one.
    EXPECT_EQ(m.Rig().Specimen().gaugeLength, 500);
    ASSERT_TRUE(OperatorCommand(m, "mount").startsWith("ok "));
    const TensileSetup& s = m.Rig().Specimen();
    EXPECT_EQ(s.gaugeLength, 250);
    EXPECT_EQ(s.coatingEA, 120);
    EXPECT_EQ(s.slack, 1.5);
    EXPECT_EQ(s.seatTravel, 100);
    EXPECT_EQ(s.seatLoad, 2);
    EXPECT_EQ(s.slipLoad, 30);
    EXPECT_EQ(s.slipTravel, 50);
    EXPECT_EQ(s.slipDrop, 0.1);
    ASSERT_TRUE(OperatorCommand(m, "slip off").startsWith("ok "));
    ASSERT_TRUE(PullToBreak(m, 2000));
    EXPECT_EQ(m.Rig().TensileBreaks().front().inertStrength, 2500);

    for (const char* wrong : {"gauge 0", "slack -1", "slip 10", "slip 10 5 2", "seat 10 0",
                              "strength", "coating x", "mount now"})
        EXPECT_TRUE(OperatorCommand(m, wrong).startsWith("error: ")) << wrong;
    ControllerModel bend;
    EXPECT_TRUE(OperatorCommand(bend, "gauge 300").startsWith("error: "));
}

}  // namespace
