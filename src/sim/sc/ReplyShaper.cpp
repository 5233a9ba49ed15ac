/*
 * Shapes the controller's replies by the fault plan and schedules each piece on a due time. Queue
 * consumes one-shot counts in a fixed order, then splits the reply into timed pieces; carriers
 * drain them through HasDue with Front and PopFront, or through TakeDue.
 */
#include "sim/sc/ReplyShaper.h"

#include <algorithm>

bool ReplyShaper::Take(int& count) {
    // A negative count applies to every reply, zero means none are left, and a positive count is
    // spent by one.
    if (count < 0)
        return true;
    if (count == 0)
        return false;
    --count;
    return true;
}

void ReplyShaper::Queue(QByteArray reply, int64_t nowUs) {
    // A scripted reply is keyed by the reply's first byte and replaces everything after it; it is
    // removed so it fires once.
    const auto scripted = faults_.scripted.find(reply[0]);
    if (scripted != faults_.scripted.end()) {
        reply = reply[0] + scripted->second + "\r\n";
        faults_.scripted.erase(scripted);
    }
    // Silence is taken first, so a dropped reply spends none of the garbled or short counts.
    if (Take(faults_.silentReplies))
        return;
    if (Take(faults_.garbledReplies) && reply.size() > 1)
        reply[1] = 'G';
    if (Take(faults_.shortReplies)) {
        while (reply.endsWith('\n') || reply.endsWith('\r')) reply.chop(1);
        reply.chop(1);
    }
    reply.prepend(faults_.noise);

    // A reply is never due before the last piece already queued, so replies keep their order. With
    // a 50 ms delay, chunks of 4 bytes and 10 ms between chunks, a 10-byte reply queued at t is
    // due as 4, 4 and 2 bytes at t+50, t+60 and t+70 ms.
    int64_t due = std::max(nowUs, out_.empty() ? nowUs : out_.back().dueUs);
    due += int64_t(faults_.replyDelayMs) * 1000;
    const int chunk = faults_.chunkSize > 0 ? faults_.chunkSize : int(reply.size());
    for (qsizetype at = 0; at < reply.size(); at += chunk) {
        if (at > 0)
            due += int64_t(faults_.chunkDelayMs) * 1000;
        out_.push_back({due, reply.mid(at, chunk)});
    }
}

QByteArray ReplyShaper::TakeDue(int64_t nowUs) {
    QByteArray due;
    while (HasDue(nowUs)) {
        due += out_.front().bytes;
        out_.pop_front();
    }
    return due;
}
