#pragma once
// The simulated System Controller firmware: it takes the program's bytes,
// answers every command of the controller's table, and runs moves on the
// apparatus (ScRig) on its own clock — 1 ms ticks, the converter's sample
// period. A front end cannot tell it from the hardware: the echo, the reply
// layouts, the status codes (including local control, moving and paused),
// the recorded breaks, the digital and loader ports, load acquisition and
// the force-versus-position recorder all behave as the firmware's.
//
// The model is plain logic: the pseudo-terminal server feeds it bytes and
// tells it how much time has passed (real time), or lets every status
// request advance a fixed step (virtual time).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "seams/ControllerCodec.h"
#include "sim/LoaderModel.h"
#include "sim/sc/ScRig.h"

struct ControllerConfig {
    RigMode mode = RigMode::Bend;
    QString firmware = "1.1";
    uint64_t seed = 1;
    // The motor is wired the other way round: the program needs
    // ReverseSense on for the rig to move as commanded.
    bool reversedWiring = false;
    // Seconds each status request ("?", "L", "F", "A") advances the clock;
    // 0 leaves the clock to Advance (real time).
    double virtualStep = 0;
    // The fastest the drive steps, steps/s.
    double maxStepRate = 20000;
    // The step timer counts this clock (Hz) down from a whole number, so a
    // constant-rate move runs at the clock over the nearest whole divider,
    // not at exactly the rate asked for (a 1 MHz timer is typical); 0 steps
    // at exactly any rate.
    double stepClock = 0;
    // Seconds from a "v" command to the new speed factor driving the motor.
    double speedFactorDelay = 0.02;
    // The CSV file every break, and every force-versus-position upload, is
    // appended to (ScRig::WriteTruthTo); empty: none.
    QString truthFile;
    // Steps between force-versus-position records, the second "z" count; 0
    // takes a record at every millisecond the carriage has moved.
    int recordSpacing = 100;
    RigConstants rig;
};

inline ControllerConfig Config(RigMode mode, uint64_t seed = 1) {
    ControllerConfig config;
    config.mode = mode;
    config.seed = seed;
    return config;
}

class ControllerModel {
public:
    explicit ControllerModel(ControllerConfig config = {});

    // Bytes from the program. Commands end with CR; every complete command
    // is run, and the replies are returned one per answered command.
    std::vector<QByteArray> Receive(QByteArrayView bytes);
    // Lets `seconds` pass: the motor steps, specimens load and fail, the
    // converter samples.
    void Advance(double seconds);

    // ---- What the firmware holds ----
    // The firmware's clock: milliseconds since power-on, one per converter sample.
    double Time() const { return double(ms_) / 1000; }
    int32_t ClockMs() const { return int32_t(ms_); }
    int32_t Counter() const { return counter_; }
    int State() const { return state_; }
    bool Moving() const { return moving_; }
    double StepRate() const;
    int BreaksRecorded() const { return int(breaks_.size()); }
    int InputByte() const;
    int OutputByte() const { return output_; }
    int LoaderByte() const { return loader_; }
    // The automatic fiber loader on the loader port.
    const LoaderModel& Loader() const { return loaderModel_; }
    QString Switches() const { return switches_; }
    // Commands dropped because their fields were malformed.
    int RefusedCommands() const { return refused_; }
    int32_t LoadSum() const;
    int Samples() const { return samples_; }
    int RecordsKept() const { return int(records_.size()); }

    // ---- The operator at the apparatus ----
    ScRig& Rig() { return rig_; }
    // The pause key on the apparatus: a running move holds (state 12) until
    // "g" or a stop.
    void PressPause();

    // Steps between force-versus-position records (the second "z" count)
    // unless the configuration or the operator sets another.
    static constexpr int kRecordSpacing = 100;
    int RecordSpacing() const { return recordSpacing_; }
    // Up to 65535 (the width of its field); a pull under way keeps recording
    // at the new spacing.
    void SetRecordSpacing(int steps) { recordSpacing_ = steps; }
    static constexpr int kMaxRecords = 1024;
    static constexpr int kMaxBreaks = 40;
    // The profile clock's rate, the reply to "p": ticks per second.
    static constexpr double kProfileClock = 10000;
    // The speed factor of constant-rate moves ("v" takes its inverse); it
    // stays until the next "v", across moves.
    double SpeedFactor() const { return speedFactor_; }

private:
    struct Move {
        int32_t target = 0;
        int direction = 0;
        double rate = 0;  // steps/s as commanded (doubled by "X")
        bool fullSpeedSent = false;
        bool profile = false;
        double initialRate = 0;
        std::array<double, 6> values{};  // A to F
        int stopMask = 0;
        int fibers = 0;
        double startTime = 0;
        int32_t startCounter = 0;
        double stepCredit = 0;
        bool paused = false;
    };
    struct RecordEntry {
        int32_t loadSum;
        int32_t position;
        double trueLoad;  // N on the load train as the record was taken
    };

    QByteArray Run(QByteArray line);
    bool WellFormed(char letter, const QByteArray& args) const;
    void WriteOutputs(int byte);
    void WriteLoader(int byte);
    QByteArray Reply(char letter, const QByteArray& data) const;
    void StartMove(const Move& move);
    void Finish(int state);
    void Tick();
    // Jumps `ms` ahead while nothing moves.
    void Hold(int64_t ms);
    bool Stationary() const;
    // Steps the motor for `dt`; returns the part of it the fibers have
    // already aged through.
    double StepMotor(double dt);
    void AgeFibers(double seconds);
    int StepsDue(double dt);
    // The constant-rate move's step rate: the commanded rate times the
    // speed factor, held to the drive's limit, on the step timer's grid.
    double TimedStepRate() const;
    void TakeDueSpeedFactor();
    int32_t ProfilePosition() const;
    // The state that stops a step just taken, or -1.
    int StopCondition() const;
    void Sample();
    // How many of the latest samples a reading sums, and that sum afresh.
    int AveragingWindow() const;
    void SumLatestSamples();
    void Record();
    void OnBreaks(int count);
    bool Closing() const;
    bool BendTester() const { return switches_.size() == 4 && switches_[3] == '1'; }
    bool ReverseSense() const { return switches_.size() == 4 && switches_[1] == '1'; }
    int TrueDirection(int counterDirection) const;
    int32_t AveragedLoadSum() const;
    QByteArray FullStatus(int32_t loadSum) const;
    QByteArray Upload() const;
    // The records as they go up, in the order they go, to the truth file.
    void WriteUploadTruth();

    ControllerConfig config_;
    ScRig rig_;
    QByteArray pending_;
    int64_t ms_ = 0;
    double pendingSeconds_ = 0;
    int32_t counter_ = 0;
    int state_ = ControllerCodec::State::TargetReached;
    bool moving_ = false;
    Move move_;
    double speedFactor_ = 1;
    double pendingFactor_ = 1;
    double pendingFactorAt_ = -1;  // s; negative: none pending
    std::vector<ControllerCodec::RecordedBreak> breaks_;  // the first 40 of the move
    int breakCount_ = 0;
    QString switches_ = "0000";
    int output_ = 0;
    int loader_ = 0;
    LoaderModel loaderModel_;
    int refused_ = 0;

    // Load acquisition.
    int channel_ = 0;
    int samples_ = 1;
    int capacity_ = -1;  // records to keep; -1: not recording
    int threshold_ = 0x0FFA;
    std::vector<int> converter_ = std::vector<int>(4096, 0);  // the latest samples, a ring
    size_t converterNext_ = 0;
    int64_t loadSum_ = 0;  // of the latest AveragingWindow() samples
    int32_t maxLoadSum_ = 0;
    int32_t peakClockMs_ = 0;
    int32_t peakPosition_ = 0;
    std::vector<RecordEntry> records_;
    size_t recordNext_ = 0;  // ring index once full
    int32_t recordOrigin_ = 0;
    int32_t lastRecordPosition_ = 0;
    int recordSpacing_ = kRecordSpacing;
};
