#pragma once
// Times a remote terminal's echo: from each Enter sent to the next output
// that comes back. Every Enter is measured on its own; the next output ends
// all pending ones with a `termEcho` event ("state" "output"), and an Enter
// that sees no output within 3 seconds ends as "no_output". `cancel()` drops
// every pending measurement without an event. Main thread only.

#include "TolvaneKit/core/Cancellation.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QUuid>

#include <memory>

namespace tolvane {

class Clock;
class InteractionRecorder;

class TerminalEchoProbe {
public:
    static constexpr qint64 timeoutMs = 3000;

    /// A null recorder records nothing; a null clock is Clock::system().
    explicit TerminalEchoProbe(InteractionRecorder* recorder = nullptr, Clock* clock = nullptr);
    ~TerminalEchoProbe();
    TerminalEchoProbe(const TerminalEchoProbe&) = delete;
    TerminalEchoProbe& operator=(const TerminalEchoProbe&) = delete;

    void setRecorder(InteractionRecorder* recorder) { m_recorder = recorder; }
    void setClock(Clock* clock);

    void sentEnter();
    void receivedOutput();
    void cancel();
    qsizetype pendingCount() const { return m_pending.size(); }

private:
    struct Pending {
        QDateTime started;
        CancellationToken timeout;
    };
    void finish(const QUuid& id, bool responded);

    InteractionRecorder* m_recorder;
    Clock* m_clock;
    QHash<QUuid, Pending> m_pending;
    std::shared_ptr<TerminalEchoProbe*> m_self;
};

} // namespace tolvane
