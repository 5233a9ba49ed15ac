/*
 * Performs one analysis from start to end and hands runs to worker threads one at a time.
 * RunAnalysis reads a snapshot when a path is given, and otherwise uses the datasheet bytes. It
 * then parses them, analyses them and builds each group's Weibull plot data and the fatigue
 * points, stopping with an error text at the first failure. Request starts a job when idle, or
 * else keeps it as the single waiting job. JobEnded, reached through the thread's finished signal,
 * starts the waiting job before emitting Finished with the ended job's outcome.
 */
#include "ui/AnalysisRunner.h"

#include <QThread>

AnalysisOutcome RunAnalysis(const AnalysisSource& source, const Analysis::AnalysisOptions& options) {
    AnalysisOutcome outcome;
    // The datasheet bytes are the default; a snapshot replaces them, so the parse sees exactly the
    // bytes that were read.
    QByteArray bytes = source.datasheetBytes;
    if (!source.path.isEmpty()) {
        QString error;
        outcome.snapshot = Analysis::TakeSnapshot(source.path, &error);
        if (!outcome.snapshot) {
            outcome.error = error.isEmpty() ? QStringLiteral("The file could not be read.") : error;
            return outcome;
        }
        bytes = outcome.snapshot->bytes;
    }
    QString error;
    outcome.data = Analysis::ParseStrengthData(bytes, &error);
    if (!outcome.data) {
        outcome.error = error.isEmpty() ? QStringLiteral("The rows could not be read.") : error;
        return outcome;
    }
    outcome.analysis = Analysis::AnalyseStrength(*outcome.data, options);
    for (const Analysis::GroupResult& group : outcome.analysis.groups)
        outcome.plots.push_back(Analysis::MakeWeibullPlotData(group, options.confidence));
    outcome.fatiguePoints = AnalysisCharts::FatiguePlotPoints(outcome.analysis, *outcome.data);
    return outcome;
}

AnalysisRunner::AnalysisRunner(QObject* parent) : QObject(parent) {}

AnalysisRunner::~AnalysisRunner() {
    if (running_) {
        running_->wait();
        delete running_;
    }
}

void AnalysisRunner::Request(const AnalysisSource& source,
                             const Analysis::AnalysisOptions& options) {
    // Each job gets its own outcome, written by its worker thread and read here only after the
    // thread has finished.
    Job job{source, options, std::make_shared<AnalysisOutcome>()};
    if (running_)
        waiting_ = std::move(job);
    else
        Start(std::move(job));
}

void AnalysisRunner::Start(Job job) {
    runningOutcome_ = job.outcome;
    running_ = QThread::create([job = std::move(job)] {
        *job.outcome = RunAnalysis(job.source, job.options);
    });
    // Queued to this object's thread, where the outcome is handed on.
    connect(running_, &QThread::finished, this, &AnalysisRunner::JobEnded);
    running_->start();
}

void AnalysisRunner::JobEnded() {
    running_->deleteLater();
    running_ = nullptr;
    // Taken before Start overwrites runningOutcome_ with the next job's outcome.
    std::shared_ptr<const AnalysisOutcome> outcome = std::move(runningOutcome_);
    if (waiting_) {
        Job next = std::move(*waiting_);
        waiting_.reset();
        Start(std::move(next));
    }
    Q_EMIT Finished(outcome);
}
