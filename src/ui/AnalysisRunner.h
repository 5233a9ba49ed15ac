#pragma once
// Runs the strength analysis away from the window's thread: a snapshot of
// the data file's bytes (or the datasheet's rows as a file's bytes), parsed
// and analysed on a worker thread, the outcome handed back on the window's
// thread. One analysis runs at a time; requests arriving meanwhile are
// coalesced into one run of the latest, so a burst of new rows during a
// campaign costs one more analysis, not one per row.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "analysis/StrengthAnalysis.h"
#include "analysis/StrengthData.h"
#include "analysis/WeibullPlotData.h"
#include "ui/AnalysisCharts.h"

class QThread;

// Where the rows come from: a data file read as one snapshot, or the bytes
// of rows that are in no file (the datasheet written out as a file's text).
struct AnalysisSource {
    QString path;               // non-empty: read this file
    QByteArray datasheetBytes;  // used when `path` is empty
};

struct AnalysisOutcome {
    QString error;  // non-empty: nothing could be analysed, and why
    std::optional<Analysis::FileSnapshot> snapshot;  // when the rows came from a file
    std::optional<Analysis::StrengthData> data;
    Analysis::StrengthAnalysis analysis;
    // One per group, in the groups' order: worked out here too, since the
    // bands' bounds of a large group take a while.
    std::vector<Analysis::WeibullPlotData> plots;
    AnalysisCharts::FatiguePoints fatiguePoints;
};

// The whole job, on whichever thread calls it.
AnalysisOutcome RunAnalysis(const AnalysisSource& source, const Analysis::AnalysisOptions& options);

class AnalysisRunner : public QObject {
    Q_OBJECT
public:
    explicit AnalysisRunner(QObject* parent = nullptr);
    // Waits for a running analysis: it reads only its own copies, so
    // waiting is safe, and it ends within a second even for a large file.
    ~AnalysisRunner() override;

    // Starts at once when idle; otherwise replaces any request still waiting.
    void Request(const AnalysisSource& source, const Analysis::AnalysisOptions& options);
    bool Busy() const { return running_ != nullptr; }

Q_SIGNALS:
    // On the runner's thread, once per finished analysis.
    void Finished(std::shared_ptr<const AnalysisOutcome> outcome);

private:
    struct Job {
        AnalysisSource source;
        Analysis::AnalysisOptions options;
        std::shared_ptr<AnalysisOutcome> outcome;
    };
    void Start(Job job);
    void JobEnded();

    QThread* running_ = nullptr;
    std::shared_ptr<AnalysisOutcome> runningOutcome_;
    std::optional<Job> waiting_;
};
