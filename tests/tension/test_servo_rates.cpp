// The servo's pull on the simulated tension tester, on the program's virtual
// clock with the controller inside the program: the stress or strain rate
// the rig truly sees against the one requested, the speed the servo logs
// against the carriage's, and the break caught as the rig had it, from 1 to
// 500 MPa/s on an ideal rig and on one whose grips seat; the rig's own
// record of the break; and a rate so slow that the pull is stopped after an
// hour.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "hw/Drive.h"
#include "hw/Motor.h"
#include "loadcell/LoadAdc.h"
#include "mechanics/Fiber.h"
#include "motion/Motion.h"
#include "motion/MovingView.h"
#include "params/ParameterTable.h"
#include "support/ScVirtualFixture.h"
#include "support/TensileSetUp.h"
#include "tension/CaptureRing.h"
#include "tension/ServoPull.h"
#include "tension/ServoTestDoubles.h"

namespace {

// What the program and the rig each knew at one load reading of the pull.
struct RatePoll {
    // The program's side, once the servo has taken the reading.
    double load = 0;
    double maxLoad = 0;
    int32_t clockMs = 0;
    double loggedSpeed = 0;  // steps/s, the speed the servo logs
    int32_t servoSteps = 0;
    // The rig's truth at the same moment.
    double seconds = 0;  // the controller's clock
    double stress = 0;   // MPa in the glass
    double strain = 0;   // fraction
    double rigLoad = 0;  // N on the load train
    int64_t truePosition = 0;
    size_t breaks = 0;  // specimens broken on the rig so far
};

// The moving window of the pull: at every load reading it takes the rig's
// truth beside the program's, and may act on the reading.
class RateRecorder : public MovingView {
public:
    explicit RateRecorder(std::unique_ptr<InProcessController>& controller)
        : controller_(controller) {}
    void Open(const QString&, bool) override {}
    void ShowPosition(int32_t) override {}
    void ShowBreakLabel(const QString&) override {}
    void ShowLoad(const QString& text) override {
        if (text.isEmpty())
            return;
        RatePoll p;
        p.load = Motion.Load;
        p.maxLoad = Motion.MaxLoad;
        p.clockMs = TensionLoad.ControllerClockMs;
        p.loggedSpeed = Servo.Speed;
        p.servoSteps = Servo.StepCount;
        controller_->WithModel([&](ControllerModel& m) {
            ScRig& rig = m.Rig();
            p.seconds = m.Time();
            p.stress = rig.TensileStress();
            p.strain = rig.TensileStrain();
            p.rigLoad = rig.Load();
            p.truePosition = rig.TruePosition();
            p.breaks = rig.TensileBreaks().size();
            return 0;
        });
        polls.push_back(p);
        if (onPoll)
            onPoll(p);
    }
    void Close() override {}

    std::vector<RatePoll> polls;
    std::function<void(const RatePoll&)> onPoll;

private:
    std::unique_ptr<InProcessController>& controller_;
};

// Least-squares slope of y against x.
double LeastSquaresSlope(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = double(x.size());
    double sx = 0, sy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
    }
    double sxy = 0, sxx = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - sx / n) * (y[i] - sy / n);
        sxx += (x[i] - sx / n) * (x[i] - sx / n);
    }
    return sxx > 0 ? sxy / sxx : 0;
}

// The figures of one pull, against the rig's truth.
struct PullFigures {
    double requested = 0;     // MPa/s, or strain per second for a strain rate
    double realised = 0;      // the same unit, over the last 20 % of the load
    int windowPolls = 0;      // readings in that stretch
    double speedError = 0;    // relative, logged against the carriage's
    double caughtAfter = -1;  // s from the rig's break to the reading that saw it
    double pollSeconds = 0;   // the load's poll period
    double breakLoad = 0;     // N, the rig's total load at the break
    double RateError() const { return realised / requested - 1; }
    std::string Text() const {
        std::ostringstream s;
        s << "requested " << requested << ", realised " << realised << " (" << 100 * RateError()
          << " %, " << windowPolls << " readings), logged speed off by " << 100 * speedError
          << " %, break at " << breakLoad << " N caught after " << caughtAfter << " s (poll "
          << pollSeconds << " s)";
        return s.str();
    }
};

class ServoRateTest : public ScVirtualFixture {
protected:
    void SetUp() override {}
    void TearDown() override {
        svoStop();
        Servo.View = nullptr;
        Motion.View = nullptr;
        ScVirtualFixture::TearDown();
    }

    // A kortel with its stored defaults on the seeded tensile rig, the load
    // cell calibrated from the rig's truth, the servo logging.
    void StartTensile(uint64_t seed, const QString& truthFile = {}) {
        ControllerConfig config = Config(RigMode::Tensile, seed);
        config.truthFile = truthFile;
        const LoadCellTruth cell = config.rig.cells[size_t(config.rig.loadChannel)];
        SetUpAs(ProgramKind::Kortel, config);
        LoadParameters();
        ASSERT_TRUE(DriveCountingFromZero());
        Param.ADchannel = int16_t(config.rig.loadChannel);
        CalibrationRecord& record = loadADC::ActiveRecord();
        record.m = QString::number(cell.slope);
        record.dm = "0.01";
        record.c = QString::number(cell.offset);
        record.dc = "0.1";
        loadADC::ConfigureLoadSampling(-1, 64);
        Param.DebugMode = true;
        InitFiber(false);
        Servo.View = &info;
        Servo.Port = nullptr;
        Motion.View = &recorder;
    }
    void Operate(const QString& line) {
        const QString answer = controller->Control(line);
        ASSERT_TRUE(answer.startsWith("ok")) << line.toStdString() << ": " << answer.toStdString();
    }
    // A fresh specimen where the carriage stands.
    void Remount() {
        Operate("mount");
        ApTimer::WaitMs(200);  // the converter's averaging holds only its samples
        recorder.polls.clear();
    }
    std::vector<TensileBreak> RigBreaks() {
        return Sim([](ControllerModel& m) { return m.Rig().TensileBreaks(); });
    }
    bool MotorStill() {
        return Sim([](ControllerModel& m) { return m.State() != ControllerCodec::State::Moving; });
    }

    // The figures of the pull just run, measured against the rig's break.
    PullFigures Measure(double requested, bool strainRate, size_t breaksBefore) {
        const TensileBreak rigBreak = RigBreaks().at(breaksBefore);
        PullFigures f;
        f.requested = requested;
        f.breakLoad = rigBreak.totalLoad;
        const std::vector<RatePoll>& polls = recorder.polls;
        std::vector<double> t, y;
        for (const RatePoll& p : polls) {
            if (p.breaks == breaksBefore && p.rigLoad >= 0.8 * rigBreak.totalLoad) {
                t.push_back(p.seconds);
                y.push_back(strainRate ? p.strain : p.stress);
            }
        }
        f.windowPolls = int(t.size());
        f.realised = LeastSquaresSlope(t, y);
        // The speed the servo logged, taken as running from each reading to
        // the next, against the carriage's true travel over the stretch: a
        // new speed takes a moment to act, which the sum hardly feels, and a
        // single interval of a slow pull holds too few steps to time.
        double loggedSteps = 0;
        int64_t trueSteps = 0;
        for (size_t i = 0; i + 1 < polls.size(); ++i) {
            const RatePoll& a = polls[i];
            const RatePoll& b = polls[i + 1];
            if (b.breaks != breaksBefore || a.rigLoad < 0.8 * rigBreak.totalLoad)
                continue;
            loggedSteps += a.loggedSpeed * (b.seconds - a.seconds);
            trueSteps += b.truePosition - a.truePosition;
        }
        f.speedError = trueSteps > 0 ? loggedSteps / double(trueSteps) - 1 : 1;
        const auto caught = std::find_if(polls.begin(), polls.end(), [](const RatePoll& p) {
            return LoadDropped(p.load, p.maxLoad);
        });
        if (caught != polls.end())
            f.caughtAfter = caught->clockMs / 1000.0 - rigBreak.seconds;
        f.pollSeconds = std::min(Servo.Interval, 0.3);
        return f;
    }

    RecordingServoInfo info;
    RateRecorder recorder{controller};
};

// The converter's window: 64 samples, one a millisecond.
constexpr double kAveragingSeconds = 0.064;

struct RateCase {
    int32_t type;  // 1: stress rate (MPa/s), 2: strain rate (%/min)
    double rate;
    double strength;  // MPa, the specimens' inert strength
};

const RateCase kRateCases[] = {
    {1, 1, 2500},    {1, 3, 2000},    {1, 10, 1500}, {1, 30, 2000},  {1, 100, 3000},
    {1, 300, 11000}, {1, 500, 11000}, {2, 1, 2000},  {2, 20, 11000},
};

// Every rate of the table, on an ideal rig and on one whose grips give
// 200 µm as they seat, most of it below 2 N (capstan wraps bedding in): the
// rate the rig truly saw over the last 20 % of the load within 2 % of the
// request, the logged speed within 1 % of the carriage's, and the break
// caught at the first reading after it.
TEST_F(ServoRateTest, EachRequestedRateIsRealisedUpToTheBreakOnAnIdealAndASeatingRig) {
    StartTensile(11);
    for (const char* seat : {"seat 0", "seat 200 2"}) {
        for (const RateCase& c : kRateCases) {
            Operate(seat);
            Operate(QString("strength %1").arg(c.strength));
            Remount();
            Param.ExptType = c.type;
            if (c.type == 1)
                Param.ExptStressRate = float(c.rate);
            else
                Param.ExptStrainRate = float(c.rate);
            const size_t before = RigBreaks().size();
            const ServoPullResult result = ServoPullToBreak();
            ASSERT_FALSE(result.Refused());
            ASSERT_EQ(RigBreaks().size(), before + 1) << seat << " at " << c.rate;
            const double requested = c.type == 1 ? c.rate : c.rate / 100 / 60;
            const PullFigures f = Measure(requested, c.type == 2, before);
            const std::string what = std::string(seat) +
                                     (c.type == 1 ? ", stress rate: " : ", strain rate: ") +
                                     f.Text();
            EXPECT_EQ(result.move, MoveResult::Break) << what;
            EXPECT_TRUE(MotorStill()) << what;
            EXPECT_GE(f.windowPolls, 5) << what;
            EXPECT_LE(std::abs(f.RateError()), 0.02) << what;
            EXPECT_LE(std::abs(f.speedError), 0.01) << what;
            EXPECT_GE(f.caughtAfter, 0) << what;
            EXPECT_LE(f.caughtAfter, f.pollSeconds + kAveragingSeconds) << what;
            EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
            // The carriage back near its closed end for the next specimen.
            EXPECT_EQ(Move(0, Param.MaxStepRate, 0, 0, "BACK"), MoveResult::TargetReached);
        }
    }
}

// The rig's own record of the break agrees with what the program saw: the
// load within one count of the converter, the time within one poll.
TEST_F(ServoRateTest, TheRigsTruthFileAgreesWithTheBreakTheProgramSaw) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString truthPath = dir.filePath("truth.csv");
    StartTensile(23, truthPath);
    const double countInNewtons =
        1 / Sim([](ControllerModel& m) {
            return m.Rig().Constants().cells[size_t(m.Rig().Constants().loadChannel)].slope;
        });
    Param.ExptType = 1;
    // Slow enough that the load climbs less than a count while the
    // converter averages its 64 samples: the controller's peak lags the
    // ramp by half that window.
    Param.ExptStressRate = 10;
    Remount();
    const ServoPullResult result = ServoPullToBreak();
    ASSERT_EQ(result.move, MoveResult::Break);

    QFile file(truthPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    const QStringList header = lines[0].trimmed().split(',');
    const QStringList fields = lines[1].trimmed().split(',');
    ASSERT_EQ(fields.size(), header.size());
    const double trueLoad = fields[header.indexOf("TotalLoadN")].toDouble();
    const double trueSeconds = fields[header.indexOf("ClockSeconds")].toDouble();
    EXPECT_GT(trueLoad, double(Param.MinBreakLoad));
    // The highest load of the move, as the controller kept it.
    EXPECT_NEAR(Motion.MaxLoad, trueLoad, countInNewtons);
    const auto caught =
        std::find_if(recorder.polls.begin(), recorder.polls.end(),
                     [](const RatePoll& p) { return LoadDropped(p.load, p.maxLoad); });
    ASSERT_NE(caught, recorder.polls.end());
    // A reading a few milliseconds after the break still averages mostly
    // samples from before it; the next poll sees the drop.
    const double lateBy = caught->clockMs / 1000.0 - trueSeconds;
    EXPECT_GE(lateBy, 0);
    EXPECT_LE(lateBy, std::min(Servo.Interval, 0.3) + kAveragingSeconds);
}

// At 0.0006 MPa/s a break would take months: from a preload, the servo holds
// the rate for an hour of the controller's clock, and a stop then ends the
// pull as stopped by the person, with the motor still.
TEST_F(ServoRateTest, AnHourAtTheSlowestRateHoldsTheRateAndAStopEndsIt) {
    StartTensile(31);
    Remount();
    // About 2 N on the specimen, above MinServoLoad, for the ramp to start from.
    ASSERT_EQ(Move(1300, 200, 0, 0, "PRELOAD"), MoveResult::TargetReached);
    ApTimer::WaitMs(500);
    recorder.polls.clear();
    Param.ExptType = 1;
    Param.ExptStressRate = 0.0006f;
    const double startSeconds = Sim([](ControllerModel& m) { return m.Time(); });
    bool stopped = false;
    recorder.onPoll = [&](const RatePoll& p) {
        if (!stopped && p.seconds - startSeconds >= 3600) {
            stopped = true;
            StopRequest();
        }
    };
    const ServoPullResult result = ServoPullToBreak();
    ASSERT_FALSE(result.Refused());
    EXPECT_TRUE(stopped);
    EXPECT_EQ(result.move, MoveResult::StoppedByUser);
    EXPECT_TRUE(MotorStill());
    EXPECT_FALSE(Servo.Running);
    EXPECT_TRUE(RigBreaks().empty());
    // The rise of the glass stress over the hour against the ramp's. The
    // rig moves in whole motor steps, a tenth of a megapascal each here,
    // so an hour of this ramp is fewer than twenty of them: the rise is
    // held to two steps, which a servo that ignored the compliance factor
    // (half as fast again) or stood still would miss by far.
    ASSERT_GE(recorder.polls.size(), 2u);
    double quantum = 1e9;
    for (size_t i = 1; i < recorder.polls.size(); ++i) {
        const double rise = recorder.polls[i].stress - recorder.polls[i - 1].stress;
        if (rise > 1e-9)
            quantum = std::min(quantum, rise);
    }
    const RatePoll& first = recorder.polls.front();
    const RatePoll& last = recorder.polls.back();
    const double requestedRise = 0.0006 * (last.seconds - first.seconds);
    const double rise = last.stress - first.stress;
    EXPECT_NEAR(rise, requestedRise, 2 * quantum)
        << "one step is " << quantum << " MPa, " << Servo.StepCount << " servo steps";
    EXPECT_GT(Servo.StepCount, 1000);
}

}  // namespace
