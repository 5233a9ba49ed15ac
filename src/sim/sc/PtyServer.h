#pragma once
// The simulated System Controller on a pseudo-terminal: the program opens
// the slave side as its serial port; this side feeds the bytes to the
// ControllerModel and writes its replies back. Fault injection shapes the
// replies the way a bad cable or a confused controller would.
//
// Runs on a thread of its own (tests) or on the calling thread (the
// bivane-sc-sim program); the model is reached under a lock.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "sim/sc/ControllerModel.h"
#include "sim/sc/ReplyShaper.h"

class PtyServer {
public:
    explicit PtyServer(ControllerConfig config = {});
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Opens the pseudo-terminal; false (with `error`) when it cannot.
    bool Open(QString* error = nullptr);
    QString SlavePath() const { return slavePath_; }

    // Serves on a thread until Stop (or destruction).
    void Start();
    void Stop();
    // Serves on this thread until `*stop` becomes true.
    void Serve(const std::atomic<bool>& stop);

    // Runs `f` on the model under the lock.
    template <class F>
    auto WithModel(F f) {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(model_);
    }
    void SetFaults(const FaultPlan& faults);
    // Everything the program has sent, for tests.
    QByteArray Received();

private:
    void ServeOnce(int timeoutMs);
    void WriteDue(int64_t nowUs);

    ControllerModel model_;
    bool realTime_;
    ReplyShaper replies_;
    std::mutex mutex_;
    int master_ = -1;
    int slaveKeeper_ = -1;  // keeps the slave side alive between the program's opens
    QString slavePath_;
    int64_t lastUs_ = 0;
    QByteArray received_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};
