#pragma once
// SIGTERM, SIGINT and SIGHUP turned into a call from the event loop: the
// handler only writes the signal's number into a pipe, and the loop reads
// it and calls `onSignal` there, where anything may be done. While an
// instance lives those signals no longer end the program by themselves;
// the handlers in place before come back when it goes.

#include <QObject>
#include <functional>

class QSocketNotifier;

class StopSignals : public QObject {
public:
    explicit StopSignals(std::function<void(int signal)> onSignal);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Ends the program as the signal would have without a handler.
    static void EndAsUnhandled(int signal);

private:
    void ReadPending();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};
