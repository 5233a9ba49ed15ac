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
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "sim/sc/ControllerModel.h"

struct FaultPlan {
    // Counts apply to the next replies; -1 means every reply from now on.
    int silentReplies = 0;   // not sent at all
    int garbledReplies = 0;  // the first data character becomes 'G'
    int shortReplies = 0;    // the last data character is lost
    QByteArray noise;        // sent before every reply
    int chunkSize = 0;       // replies go out in pieces of this many bytes ...
    int chunkDelayMs = 0;    // ... this far apart
    int replyDelayMs = 0;    // every reply waits this long
    // One-shot replacement of the data after the echo, per command letter.
    std::map<char, QByteArray> scripted;
};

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
    struct Pending {
        int64_t dueUs;
        QByteArray bytes;
    };
    void ServeOnce(int timeoutMs);
    void Queue(QByteArray reply, int64_t nowUs);
    void WriteDue(int64_t nowUs);
    static bool Take(int& count);

    ControllerModel model_;
    bool realTime_;
    FaultPlan faults_;
    std::mutex mutex_;
    int master_ = -1;
    int slaveKeeper_ = -1;  // keeps the slave side alive between the program's opens
    QString slavePath_;
    std::deque<Pending> out_;
    int64_t lastUs_ = 0;
    QByteArray received_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};
