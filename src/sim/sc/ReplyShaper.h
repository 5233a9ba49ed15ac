#pragma once
// The simulated controller's replies on their way to the program, shaped the
// way a bad cable or a confused controller would shape them (dropped,
// garbled, cut short, noisy, in pieces, late), each piece with the moment it
// is due on the line. Whoever carries the bytes (a pseudo-terminal, or the
// in-process link) takes the pieces as they fall due.

#include <QByteArray>
#include <cstdint>
#include <deque>
#include <map>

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

class ReplyShaper {
public:
    void SetFaults(const FaultPlan& faults) { faults_ = faults; }
    // A reply the controller gave at `nowUs`.
    void Queue(QByteArray reply, int64_t nowUs);

    // The next piece, when it is due by `nowUs`; the carrier removes what it
    // sent from the front (a line that takes only part keeps the rest).
    bool HasDue(int64_t nowUs) const { return !out_.empty() && out_.front().dueUs <= nowUs; }
    QByteArray& Front() { return out_.front().bytes; }
    void PopFront() { out_.pop_front(); }
    // Every piece due by `nowUs`, in order, taken off the queue.
    QByteArray TakeDue(int64_t nowUs);
    // When the next piece falls due; -1 when none waits.
    int64_t NextDueUs() const { return out_.empty() ? -1 : out_.front().dueUs; }
    void Clear() { out_.clear(); }

private:
    struct Pending {
        int64_t dueUs;
        QByteArray bytes;
    };
    static bool Take(int& count);

    FaultPlan faults_;
    std::deque<Pending> out_;
};
